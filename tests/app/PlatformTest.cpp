// Choosing the display and judging what Qt could start on: the cases a process test cannot
// set up (a Wayland session whose X fallback works) next to the common ones.
#include "ExitStatus.h"
#include "Messages.h"
#include "PlatformChoice.h"
#include "PlatformVerdict.h"
#include "StartFailure.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using korvanel::RunKind;

TEST(Platform, RequestedPlatformsFollowTheSessionAsQtWouldUnlessOneIsNamed)
{
    struct Row {
        QMap<QString, QString> env;
        const char *expected;
    };
    const Row rows[] = {
        {{}, ""},
        {{{"DISPLAY", ":0"}}, "xcb"},
        {{{"DISPLAY", ""}}, ""},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland;xcb"},
        {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, "wayland;xcb"},
        // The compositor's default socket, with no variable naming it.
        {{{"XDG_SESSION_TYPE", "wayland"}}, "wayland;xcb"},
        {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, "xcb"},
        {{{"XDG_SESSION_TYPE", "tty"}}, ""},
        {{{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":0"}}, "offscreen"},
        {{{"QT_QPA_PLATFORM", "wayland;xcb"}}, "wayland;xcb"},
        {{{"QT_QPA_PLATFORM", " "}, {"DISPLAY", ":0"}}, "xcb"},
    };
    for (const Row &row : rows) {
        const QString got = korvanel::requestedPlatforms(
            [&](const char *name) { return row.env.value(QString::fromLatin1(name)); });
        EXPECT_EQ(got.toStdString(), row.expected)
            << QStringList(row.env.keys()).join(',').toStdString();
    }
}

TEST(Platform, TheFailureReasonKeepsWhatSaysWhyAndDropsQtsFollowUps)
{
    struct Row {
        const char *requested;
        const char *printed;
        const char *expected;
    };
    const Row rows[] = {
        {"xcb",
         "qt.qpa.xcb: could not connect to display :99\n"
         "qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in \"\" even though it was "
         "found.\n"
         "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'\n",
         "the Qt platform \"xcb\" did not start (could not connect to display :99)"},
        {"wayland;xcb",
         "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n"
         "Failed to create wl_display (No such file or directory)\n"
         "qt.qpa.plugin: Could not load the Qt platform plugin \"wayland\" in \"\" even though it "
         "was found.\n"
         "qt.qpa.xcb: could not connect to display \n"
         "qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\" in \"\" even though it was "
         "found.\n",
         "the Qt platforms \"wayland;xcb\" did not start (error: XDG_RUNTIME_DIR is invalid or not "
         "set in the environment.; Failed to create wl_display (No such file or directory); could "
         "not connect to display)"},
        {"bogus", "qt.qpa.plugin: Could not find the Qt platform plugin \"bogus\" in \"\"\n",
         "the Qt platform \"bogus\" did not start (Could not find the Qt platform plugin \"bogus\" "
         "in \"\")"},
        // The same complaint twice is said once.
        {"xcb",
         "qt.qpa.xcb: could not connect to display :5\nqt.qpa.xcb: could not connect to "
         "display :5\n",
         "the Qt platform \"xcb\" did not start (could not connect to display :5)"},
        {"xcb", "", "the Qt platform \"xcb\" did not start"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(
            korvanel::startFailureReason(korvanel::startFailureOf(row.requested, row.printed)),
            row.expected)
            << row.printed;
}

TEST(Platform, TheVerdictFollowsTheRunKindAndWhetherTheDisplayCameUp)
{
    constexpr int NoDisplay = korvanel::ExitNoDisplay;
    constexpr int ArgumentError = korvanel::ExitArgumentError;
    struct Row {
        RunKind kind;
        const char *requested;
        const char *platformName; // what Qt started on; empty when not even offscreen
        bool goOn;
        bool onScreen;
        int exitStatus;   // looked at when not going on
        const char *line; // in the line; nullptr for no line
    };
    const Row rows[] = {
        {RunKind::Interactive, "xcb", "xcb", true, true, 0, nullptr},
        // Qt's own list: the X fallback of a Wayland session is a display.
        {RunKind::Interactive, "wayland;xcb", "xcb", true, true, 0, nullptr},
        {RunKind::Interactive, "", "", false, false, NoDisplay, "are not set"},
        {RunKind::Interactive, "xcb", "offscreen", false, false, NoDisplay,
         "cannot show the window: the Qt platform \"xcb\" did not start"},
        {RunKind::Interactive, "offscreen", "offscreen", false, false, NoDisplay,
         "\"offscreen\" shows no window and takes no keys"},
        {RunKind::Interactive, "minimal", "minimal", false, false, NoDisplay,
         "\"minimal\" shows no window"},
        {RunKind::Interactive, "xcb", "", false, false, NoDisplay, "cannot show the window"},
        {RunKind::Scripted, "xcb", "xcb", true, true, 0, nullptr},
        {RunKind::Scripted, "xcb", "offscreen", true, false, 0, "running the script without it"},
        {RunKind::Scripted, "", "offscreen", true, false, 0, nullptr},
        {RunKind::Scripted, "offscreen", "offscreen", true, false, 0, nullptr},
        {RunKind::Scripted, "xcb;offscreen", "offscreen", true, false, 0, nullptr},
        {RunKind::Scripted, "", "", false, false, NoDisplay, "cannot run even without a window"},
        {RunKind::Scripted, "xcb", "", false, false, NoDisplay, "cannot run even without a window"},
        {RunKind::ArgumentError, "xcb", "xcb", true, true, 0, nullptr},
        // The argument error is the one line; no box where nobody can see it.
        {RunKind::ArgumentError, "xcb", "offscreen", true, false, 0, nullptr},
        {RunKind::ArgumentError, "", "", false, false, ArgumentError, nullptr},
        {RunKind::ArgumentError, "xcb", "", false, false, ArgumentError, nullptr},
    };
    for (const Row &row : rows) {
        const auto verdict =
            korvanel::judgePlatform(row.kind, row.requested, row.platformName, QString());
        const QString line = QString::fromStdString(
            korvanel::platformTroubleText(verdict.trouble, verdict.failure, verdict.platformName));
        const std::string what = std::to_string(static_cast<int>(row.kind)) + " asked '" +
                                 row.requested + "' got '" + row.platformName + "'";
        EXPECT_EQ(verdict.goOn, row.goOn) << what;
        EXPECT_EQ(verdict.onScreen, row.onScreen) << what;
        if (!row.goOn) {
            EXPECT_EQ(verdict.exitStatus, row.exitStatus) << what;
        }
        if (row.line) {
            EXPECT_TRUE(line.contains(row.line)) << what << ": " << line.toStdString();
        } else {
            EXPECT_TRUE(line.isEmpty()) << what << ": " << line.toStdString();
        }
        // An interactive run that cannot go on always says how to run scripted instead.
        if (row.kind == RunKind::Interactive && !row.goOn) {
            EXPECT_TRUE(line.contains("korvanel 2000 left fire")) << what;
        }
    }
}

} // namespace
