#include "DetectableAutoRepeat.h"

#include <QGuiApplication>
#include <qguiapplication_platform.h>

#include "Messages.h"
#include "StderrLines.h"

#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>
// The XKB header names a struct field `explicit`, a C++ keyword.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace korvanel {

void useDetectableAutoRepeat()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    // The per-client flag needs the extension enabled on this connection; Qt has done that
    // already, and asking again is harmless.
    std::free(xcb_xkb_use_extension_reply(
        c, xcb_xkb_use_extension(c, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    const auto flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_generic_error_t *error = nullptr;
    auto *reply = xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0), &error);
    if (!reply || !(reply->value & flag))
        sayOnStderr(fakedKeyReleasesText());
    std::free(reply);
    std::free(error);
}

} // namespace korvanel
