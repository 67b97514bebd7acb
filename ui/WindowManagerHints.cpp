#include "WindowManagerHints.h"

#include <QGuiApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace korvanel {

namespace {

// The Motif hints as window managers read them: flags, functions, decorations, input mode,
// status.
constexpr std::uint32_t HintsFunctions = 1U << 0;
constexpr std::uint32_t HintsDecorations = 1U << 1;
constexpr std::uint32_t FunctionMove = 1U << 2;
constexpr std::uint32_t FunctionMinimize = 1U << 3;
constexpr std::uint32_t FunctionClose = 1U << 5;
constexpr std::uint32_t DecorationBorder = 1U << 1;
constexpr std::uint32_t DecorationTitle = 1U << 3;

} // namespace

void allowMoveMinimiseClose(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    // Qt's own hints cannot say this: a minimise function always comes with a minimise
    // button and resizing is always allowed. They are written when the native window is
    // made, and again only when the window flags change, so these replace them for good.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const char *name = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!atom)
        return;
    const std::array<std::uint32_t, 5> hints{HintsFunctions | HintsDecorations,
                                             FunctionMove | FunctionMinimize | FunctionClose,
                                             DecorationBorder | DecorationTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32,
                        static_cast<std::uint32_t>(hints.size()), hints.data());
    xcb_flush(c);
    std::free(atom);
}

} // namespace korvanel
