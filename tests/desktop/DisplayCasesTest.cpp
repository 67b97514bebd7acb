// The built program with every kind of missing or broken display, as a stale ssh -X or tmux
// session, a dead compositor or a half-installed Qt leave it: it never aborts, prints one
// line, and ends with the status its run kind calls for.
#include "ArgumentCheck.h"
#include "ExitStatus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    bool crashed = false;
    int status = -1;
    QStringList lines; // stderr
    qint64 elapsedMs = 0;
};

// One way the display can be missing or broken.
struct Display {
    const char *name;
    QStringList environment; // NAME=VALUE, on top of an environment without any display
    // Which Qt platform plugins the program can find: all of the system's when empty, else
    // only these ("none" for not a single one), through a qt.conf beside a copy of it.
    QStringList plugins;
};

class DisplayCases : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        // A private runtime directory, as a login session has; without one the Wayland
        // library complains before anything else, which would hide what is tested.
        runtimeDir_ = work_.filePath("run");
        ASSERT_TRUE(QDir().mkdir(runtimeDir_));
        QFile::setPermissions(runtimeDir_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A copy of the program that finds only `plugins` among Qt's platform plugins.
    QString programWithPlugins(const QStringList &plugins)
    {
        const QString dir = work_.filePath(plugins.join('-'));
        const QString program = dir + "/korvanel";
        if (QFile::exists(program))
            return program;
        const QString platforms = dir + "/plugins/platforms";
        EXPECT_TRUE(QDir().mkpath(platforms));
        const QString system = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms";
        for (const QString &plugin : plugins) {
            if (plugin == "none")
                continue;
            const QString file = "/libq" + plugin + ".so";
            EXPECT_TRUE(QFile::link(system + file, platforms + file)) << file.toStdString();
        }
        QFile conf(dir + "/qt.conf");
        EXPECT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Paths]\nPlugins = plugins\n");
        // The window's program beside it, where korvanel looks first: Qt starts there.
        EXPECT_TRUE(QFile::copy(KORVANEL_WINDOW_BINARY, dir + "/korvanel-window"));
        EXPECT_TRUE(QFile::copy(KORVANEL_BINARY, program));
        return program;
    }

    Outcome run(const Display &display, const QStringList &args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                 "QT_QPA_PLATFORM_PLUGIN_PATH", "XDG_SESSION_TYPE"})
            env.remove(name);
        env.insert("XDG_RUNTIME_DIR", runtimeDir_);
        for (const QString &setting : display.environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));

        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(display.plugins.isEmpty() ? QString(KORVANEL_BINARY)
                                          : programWithPlugins(display.plugins),
                args);
        Outcome outcome;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "korvanel did not end within 20 s";
            return outcome;
        }
        outcome.elapsedMs = clock.elapsed();
        outcome.crashed = p.exitStatus() != QProcess::NormalExit;
        outcome.status = p.exitCode();
        outcome.lines =
            QString::fromLocal8Bit(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        // Whether this machine runs a udev daemon is not the display's business.
        outcome.lines.removeIf(
            [](const QString &line) { return line.contains("no udev daemon is running"); });
        return outcome;
    }

    QTemporaryDir work_;
    QString runtimeDir_;
};

const Display NoDisplay{"no display at all", {}, {}};
const Display UnreachableX{"an X display nobody serves", {"DISPLAY=:9999"}, {}};
const Display DeadWayland{"a Wayland socket nobody serves", {"WAYLAND_DISPLAY=wayland-dead"}, {}};
const Display WaylandInX{"a dead Wayland session with a dead X display beside it",
                         {"WAYLAND_DISPLAY=wayland-dead", "DISPLAY=:9999"},
                         {}};
const Display BogusPlatform{"a platform that does not exist", {"QT_QPA_PLATFORM=bogus"}, {}};
const Display MissingPlugin{"a Wayland session without Qt's Wayland plugin",
                            {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"},
                            {"offscreen"}};
const Display NoPlugins{"no Qt platform plugin at all", {"DISPLAY=:9999"}, {"none"}};

std::string describe(const Display &display, const QStringList &args)
{
    return std::string(display.name) + ", arguments '" + args.join("' '").toStdString() + "'";
}

TEST_F(DisplayCases, ArgumentErrorsExitTenWithTheirLines)
{
    struct Row {
        QStringList args;
        QStringList lines;
    };
    const QString notNumeric = QString("korvanel: ") + korvanel::NotNumericText;
    const QString badCommand = QString("korvanel: ") + korvanel::BadCommandText;
    const Row rows[] = {
        {{"3s"}, {notNumeric, "korvanel: \"3s\" is no duration in milliseconds"}},
        {{"100", "up", "jump"}, {badCommand, "korvanel: \"jump\" is not a command word"}},
        // Qt's own options are not the program's: they are bad command words.
        {{"100", "-platform", "xcb"},
         {badCommand, "korvanel: \"-platform\" is not a command word"}},
        // Refused on the terminal alone, with no display looked for.
        {{"--lsit"},
         {"korvanel: unknown option \"--lsit\"; did you mean --list? (korvanel --help lists "
          "them)"}},
        {{"--fire", "0"},
         {"korvanel: --fire '0': the number of shots is a whole number from 1 to 99"}},
    };
    for (const Display &display :
         {NoDisplay, UnreachableX, DeadWayland, BogusPlatform, MissingPlugin, NoPlugins}) {
        for (const Row &row : rows) {
            const Outcome outcome = run(display, row.args);
            const std::string what = describe(display, row.args);
            EXPECT_FALSE(outcome.crashed) << what;
            EXPECT_EQ(outcome.status, korvanel::ExitArgumentError) << what;
            EXPECT_EQ(outcome.lines, row.lines)
                << what << ": " << outcome.lines.join('\n').toStdString();
        }
    }
}

TEST_F(DisplayCases, InteractiveRunsWithoutAUsableDisplayEndAtOnceSayingHowToRunScripted)
{
    struct Row {
        Display display;
        QStringList args;
        const char *why; // in the line
    };
    const Row rows[] = {
        {NoDisplay, {}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        // An unset variable in a script: the empty argument is dropped.
        {NoDisplay, {""}, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {UnreachableX, {}, "could not connect to display :9999"},
        {DeadWayland, {}, "wl_display"},
        {WaylandInX, {}, "could not connect to display :9999"},
        {BogusPlatform, {}, "\"bogus\""},
        {MissingPlugin, {}, "Could not find the Qt platform plugin \"wayland\""},
        {NoPlugins, {}, "\"offscreen\""},
        // A platform that shows nothing and takes no keys is no display either.
        {{"the offscreen platform", {"QT_QPA_PLATFORM=offscreen"}, {}}, {}, "\"offscreen\""},
    };
    for (const Row &row : rows) {
        const Outcome outcome = run(row.display, row.args);
        const std::string what = describe(row.display, row.args);
        EXPECT_FALSE(outcome.crashed) << what;
        EXPECT_EQ(outcome.status, korvanel::ExitNoDisplay) << what;
        ASSERT_EQ(outcome.lines.size(), 1)
            << what << ": " << outcome.lines.join('\n').toStdString();
        const QString &line = outcome.lines.front();
        EXPECT_TRUE(line.contains(row.why)) << what << ": " << line.toStdString();
        EXPECT_TRUE(line.contains("korvanel 2000 left fire")) << what << ": " << line.toStdString();
        EXPECT_LT(outcome.elapsedMs, 5000) << what;
    }
}

TEST_F(DisplayCases, ScriptedRunsGoOnWithoutAWindowAfterOneLineSayingWhy)
{
    struct Row {
        Display display;
        const char *why; // in the line; none when there is nothing to explain
    };
    const Row rows[] = {
        {NoDisplay, nullptr},
        {{"the offscreen platform asked for", {"QT_QPA_PLATFORM=offscreen"}, {}}, nullptr},
        {UnreachableX, "could not connect to display :9999"},
        {DeadWayland, "wl_display"},
        {WaylandInX, "could not connect to display :9999"},
        {BogusPlatform, "\"bogus\""},
        {MissingPlugin, "Could not find the Qt platform plugin \"wayland\""},
    };
    const QStringList args{"300", "up"};
    for (const Row &row : rows) {
        const Outcome outcome = run(row.display, args);
        const std::string what = describe(row.display, args);
        EXPECT_FALSE(outcome.crashed) << what;
        EXPECT_EQ(outcome.status, 0) << what;
        EXPECT_GE(outcome.elapsedMs, 300) << what;
        // No launcher is plugged in here: the run says so last, after any line on the display.
        ASSERT_FALSE(outcome.lines.isEmpty()) << what;
        EXPECT_EQ(outcome.lines.back(), "korvanel: no launcher was seen during the run") << what;
        const QStringList displayLines = outcome.lines.mid(0, outcome.lines.size() - 1);
        if (!row.why) {
            EXPECT_EQ(displayLines, QStringList()) << what;
            continue;
        }
        ASSERT_EQ(displayLines.size(), 1) << what << ": " << displayLines.join('\n').toStdString();
        EXPECT_TRUE(displayLines.front().contains(row.why))
            << what << ": " << displayLines.front().toStdString();
        EXPECT_TRUE(displayLines.front().contains("without it")) << what;
    }
}

TEST_F(DisplayCases, AScriptedRunWithNoPlatformAtAllEndsWithOneLineInsteadOfAborting)
{
    const Outcome outcome = run(NoPlugins, {"300", "up"});
    EXPECT_FALSE(outcome.crashed);
    EXPECT_EQ(outcome.status, korvanel::ExitNoDisplay);
    ASSERT_EQ(outcome.lines.size(), 1) << outcome.lines.join('\n').toStdString();
    EXPECT_TRUE(outcome.lines.front().contains("\"offscreen\""))
        << outcome.lines.front().toStdString();
}

} // namespace
