// The real window on a real X server: colours read back from the screen, not from the widgets.
#include "FakeHidOs.h"
#include "ProblemLog.h"
#include "Unit1.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using korvanel::TwPindle;

// Reads the root window (id 0) at the widget's place on the screen, so anything lying over the
// window is grabbed too. geometry() leaves out the frame, so pixel 0,0 is the client area's corner
// and probe points are window coordinates.
QImage grabClientArea(QWidget &w)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, w.geometry().x(), w.geometry().y(), w.width(), w.height())
        .toImage();
}

TEST(RealPixels, IndicatorsAndStatusLightOnScreen)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test needs a real X server";
    // Declared before the window, as is the problem log, so both are destroyed after it.
    korvanel::test::FakeHidOs hid;
    korvanel::test::ProblemLog problems;
    TwPindle window({}, hid.share());
    window.onProblem = problems.handler();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // 0x01 + 0x04 + 0x10; the bits for Down (0x02) and Right (0x08) stay clear, so those two are
    // expected white.
    window.Requested = 0x15; // Up, Left, Fire
    window.Timer1Timer();

    struct Probe {
        const char *what;
        QPoint at;
        QColor expected;
    };
    const QColor red(255, 0, 0), white(255, 255, 255), black(0, 0, 0);
    // Centres lie 68 pixels apart; the edge probes sit 32 beyond a centre (40 - 32 = 8, 176 + 32 =
    // 208), and the gap is midway: (40 + 108) / 2 = 74.
    const Probe probes[] = {
        {"Up centre", {108, 40}, red},
        {"Left centre", {40, 108}, red},
        {"Fire centre", {108, 108}, red},
        {"Right centre", {176, 108}, white},
        {"Down centre", {108, 176}, white},
        {"status light centre", {18, 18}, red},
        {"Up top edge", {108, 8}, black},
        {"Down bottom edge", {108, 208}, black},
        {"gap between Up and Fire", {108, 74}, window.palette().window().color()},
    };
    // The screen catches up with the widgets at the next paint; poll with a deadline.
    QImage image;
    // Each try overwrites the outer image, so the last grab outlives the polling.
    const auto allMatch = [&] {
        image = grabClientArea(window);
        for (const Probe &p : probes) {
            if (image.pixelColor(p.at) != p.expected)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(allMatch, 5000));
    // Checks that last grab again without stopping at the first mismatch, so a timeout names every
    // wrong probe.
    for (const Probe &p : probes)
        EXPECT_EQ(image.pixelColor(p.at).name().toStdString(), p.expected.name().toStdString())
            << p.what;
    problems.expectNoneLeft();
}

} // namespace
