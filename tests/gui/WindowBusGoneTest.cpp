// The window serving other programs on a bus of the test's own, when the bus daemon dies: the
// caller's chain stops at once, the light says the bus is gone, and the desk's keys still drive.
#include "ActionService.h"
#include "BusNames.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "LauncherWords.h"
#include "PrivateBus.h"
#include "ProblemLog.h"
#include "Shape.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WindowService.h"
#include "WrittenCommands.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using test::waitFor;
using Writes = std::vector<std::string>;
using namespace std::chrono_literals;

TEST(WindowBusGone, TheCallersChainStopsAndTheWindowGoesOnSayingSo)
{
    test::PrivateBus bus;
    ASSERT_EQ(bus.start(), std::nullopt);
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment;
    environment.insert("XDG_CONFIG_HOME", config.path());

    test::FakeHidOs hid;
    test::ProblemLog problems;
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    TwPindle window(std::nullopt, hid.share());
    window.onProblem = problems.handler();
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.Device != nullptr; }));
    std::unique_ptr<ActionService> service =
        serveThrough(window, bus.connect("window"), environment);
    ASSERT_TRUE(service);
    const auto writes = [&] { return test::WrittenCommands(hid); };
    const auto tooltip = [&] { return window.findChild<Shape *>("shpHere")->toolTip(); };
    const QString busGone = QString::fromStdString(busGoneLightText());

    // Homing with no end stop showing drives until something stops it.
    QDBusMessage run = QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, "Run");
    run << QStringList{"--home", "--fire", "3"};
    const QDBusPendingCall homing = bus.connect("caller").asyncCall(run, 60000);
    ASSERT_TRUE(waitFor([&] { return !writes().empty() && writes().back() == "L:06"; }))
        << "homing never drove the launcher";
    EXPECT_FALSE(tooltip().contains(busGone));

    const std::size_t before = writes().size();
    bus.kill();
    ASSERT_TRUE(waitFor([&] { return writes().size() > before; }, 2s))
        << "the launcher was left homing";
    EXPECT_EQ(writes().back(), "L:00");
    EXPECT_FALSE(window.actionRunning());
    EXPECT_TRUE(tooltip().contains(busGone)) << tooltip().toStdString();
    EXPECT_TRUE(window.isVisible());

    // The desk's keys drive as before; the bus's line stays on the light.
    for (const auto &[down, command] : {std::pair{true, "L:04"}, std::pair{false, "L:00"}}) {
        QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(&window, &key);
        EXPECT_TRUE(waitFor([&] { return writes().back() == command; }))
            << "Left " << (down ? "pressed" : "let go") << ": " << writes().back();
    }
    EXPECT_TRUE(tooltip().contains(busGone));

    service->end();
    service.reset();
    problems.expectNoneLeft();
}

} // namespace
} // namespace korvanel
