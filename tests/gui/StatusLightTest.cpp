// The status light on the fake HID system: lime only while the driven launcher takes
// commands, and its texts say which state it is in and why.
#include "StatusLight.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "Shape.h"
#include "Unit1.h"
#include "WaitFor.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace korvanel {
namespace {

using hid::HidProblem;
using test::FakeHidOs;
using test::waitFor;

const QColor Red(255, 0, 0);
const QColor Lime(0, 255, 0);

struct LightView {
    QColor colour;
    QString name;
    QString toolTip;
    QString description; // as a screen reader gets it
};

LightView lightOf(TwPindle &window)
{
    auto *light = window.findChild<Shape *>("shpHere");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(light);
    return {light->brushColor(), face->text(QAccessible::Name), light->toolTip(),
            face->text(QAccessible::Description)};
}

struct Case {
    const char *name;
    std::uint8_t outputBytes;
    std::function<void(FakeHidOs &)> setUp; // before the window's first scan
    QColor colour;
    const char *lightName;
    std::vector<const char *> says; // in the tooltip and the description
    // What the user is told besides the light, if anything.
    std::optional<HidProblem::Kind> told = std::nullopt;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class StatusLightTable : public testing::TestWithParam<Case> {
  protected:
    // A problem the test did not take with problems.expectProblem() fails it.
    void TearDown() override { problems.expectNoneLeft(); }

    test::ProblemLog problems;
};

TEST_P(StatusLightTable, ShowsTheStateOfTheLauncherAndWhy)
{
    const Case &c = GetParam();
    FakeHidOs hid;
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, c.outputBytes);
    c.setUp(hid);
    TwPindle window({}, hid.share());
    window.onProblem = problems.handler();
    // A launcher held by another korvanel is never claimed, but the light tells of it too.
    ASSERT_TRUE(waitFor([&] { return window.runRecord().launcherSeen(); }));
    // A launcher that cannot be opened or held for us is told too, not only lit.
    if (c.told) {
        EXPECT_EQ(problems.expectProblem(*c.told).node, "/dev/hidraw0");
    }
    const LightView light = lightOf(window);
    EXPECT_EQ(light.colour, c.colour);
    EXPECT_EQ(light.name, c.lightName);
    EXPECT_EQ(light.description, light.toolTip);
    for (const char *what : c.says)
        EXPECT_TRUE(light.toolTip.contains(what))
            << what << " not in: " << light.toolTip.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Launchers, StatusLightTable,
    testing::Values(
        Case{"Usable", 8, [](FakeHidOs &) {}, Lime, "Launcher: ready", {"/dev/hidraw0"}},
        Case{"NoAccess",
             8,
             [](FakeHidOs &hid) { hid.denyAccess("L"); },
             Red,
             "Launcher: cannot drive",
             {"/dev/hidraw0", "Permission denied", "70-korvanel.rules"},
             HidProblem::Kind::NoAccess},
        Case{"InUse",
             8,
             [](FakeHidOs &hid) { hid.holdElsewhere("L", 4242); },
             Red,
             "Launcher: cannot drive",
             {"/dev/hidraw0", "in use by process 4242"},
             HidProblem::Kind::InUse},
        // The open's own errno and the holder's name, not a default.
        Case{"NotPermitted",
             8,
             [](FakeHidOs &hid) { hid.refuseOpen("L", EPERM); },
             Red,
             "Launcher: cannot drive",
             {"/dev/hidraw0", "Operation not permitted", "70-korvanel.rules"},
             HidProblem::Kind::NoAccess},
        Case{"InUseByANamedProcess",
             8,
             [](FakeHidOs &hid) { hid.holdElsewhere("L", 4242, true, "korvanel"); },
             Red,
             "Launcher: cannot drive",
             {"/dev/hidraw0", "in use by process 4242 (korvanel)"},
             HidProblem::Kind::InUse},
        Case{"NoDescriptor",
             8,
             [](FakeHidOs &hid) { hid.failDescriptorRead("L", EIO); },
             Red,
             "Launcher: cannot drive",
             {"/dev/hidraw0", "report descriptor cannot be read (Input/output error)"}}),
    [](const testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

TEST(StatusLight, FollowsTheDrivenLauncherAsLaunchersComeAndGo)
{
    FakeHidOs hid;
    test::ProblemLog problems;
    TwPindle window({}, hid.share());
    window.onProblem = problems.handler();
    QCoreApplication::processEvents(); // the first scan: nothing there
    LightView light = lightOf(window);
    EXPECT_EQ(light.colour, Red);
    EXPECT_EQ(light.name, "Launcher: none");
    EXPECT_TRUE(light.toolTip.contains("plugged in")) << light.toolTip.toStdString();

    const auto hotplug = [&] {
        hid.notify();
        QCoreApplication::processEvents();
    };
    hid.plug("denied", LauncherVendorId, LauncherProductId, 8, 8);
    hid.denyAccess("denied");
    hotplug();
    EXPECT_EQ(lightOf(window).colour, Red);
    EXPECT_TRUE(lightOf(window).toolTip.contains("/dev/hidraw0"));
    problems.expectProblem(HidProblem::Kind::NoAccess); // the denied launcher, when it came

    hid.plug("usable", LauncherVendorId, LauncherProductId, 8, 8);
    hotplug();
    light = lightOf(window);
    EXPECT_EQ(light.colour, Lime) << "the launcher that came last is driven";
    EXPECT_TRUE(light.toolTip.contains("/dev/hidraw1")) << light.toolTip.toStdString();

    hid.unplug("usable");
    hotplug();
    light = lightOf(window);
    EXPECT_EQ(light.colour, Red);
    EXPECT_EQ(light.name, "Launcher: none");
    problems.expectNoneLeft();
}

// A node's name and a holder's name are the system's and another process's: escaped, they
// can neither drive a terminal the texts are logged to nor add a line to them.
TEST(StatusLight, ShowsNamesFromTheSystemEscaped)
{
    Shape shape;
    StatusLight light(&shape);
    const auto textFor = [&](const LauncherState &state) {
        light.showLauncher(state);
        EXPECT_EQ(shape.accessibleDescription(), shape.toolTip());
        return shape.toolTip();
    };
    for (const Drivability drivability :
         {Drivability::Drivable, Drivability::NoAccess, Drivability::InUse,
          Drivability::NotALauncher, Drivability::NoDescriptor, Drivability::Failed}) {
        for (const bool holder : {false, true}) {
            LauncherState state;
            state.node = "/dev/hidraw0";
            state.drivability = drivability;
            state.holderPid = 4242;
            std::string &name = holder ? state.holderName : state.node;
            name = "NAME";
            const QString plain = textFor(state);
            if (!plain.contains("NAME"))
                continue; // the holder is named only when it holds the launcher
            name = "\x1b]0;PWN\a\nok";
            EXPECT_EQ(textFor(state), QString(plain).replace("NAME", "\\x1b]0;PWN\\x07\\x0aok"))
                << static_cast<int>(drivability) << (holder ? " holder" : " node");
        }
    }
}

// A service that would not lend its launcher to the window: the light says that korvanel's
// own service holds it and how to take it over or end it, not that some program does; only
// for a launcher that very process holds, and no more once the launcher is lent.
TEST(StatusLight, SaysWhenTheServiceKeptTheLauncher)
{
    FakeHidOs hid;
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    hid.holdElsewhere("L", 4242, true, "korvanel");
    test::ProblemLog problems;
    TwPindle window({}, hid.share());
    window.onProblem = problems.handler();
    ASSERT_TRUE(waitFor([&] { return window.runRecord().launcherSeen(); }));
    EXPECT_EQ(problems.expectProblem(HidProblem::Kind::InUse).node, "/dev/hidraw0");

    struct Step {
        std::optional<int> keeper;
        const char *lightName;
        std::vector<const char *> says;
    };
    const Step steps[] = {
        {4242,
         "Launcher: served by korvanel",
         {"served by korvanel (process 4242, korvanel --service)",
          "systemctl --user stop korvanel, or kill 4242"}},
        // Another service's process is not the holder: the launcher is in use, as it is.
        {4343, "Launcher: cannot drive", {"in use by process 4242 (korvanel)"}},
        {4242, "Launcher: served by korvanel", {"korvanel --service"}},
        {std::nullopt, "Launcher: cannot drive", {"in use by process 4242 (korvanel)"}},
    };
    for (const Step &step : steps) {
        window.showKeptByService(step.keeper);
        const LightView light = lightOf(window);
        EXPECT_EQ(light.colour, Red);
        EXPECT_EQ(light.name, step.lightName) << step.keeper.value_or(0);
        EXPECT_EQ(light.description, light.toolTip);
        for (const char *what : step.says)
            EXPECT_TRUE(light.toolTip.contains(what))
                << what << " not in: " << light.toolTip.toStdString();
    }
    problems.expectNoneLeft();
}

} // namespace
} // namespace korvanel
