// The built binary, run as a user would from a terminal or script with no display.
#include "ArgumentCheck.h"
#include "ExitStatus.h"
#include "PrivateBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace {

struct Outcome {
    int exitCode = -1;
    QString stdoutText;
    QString stderrText;
    qint64 elapsedMs = 0;
};

// `stdoutFile`, when given, takes standard output; `extra` is set in its environment.
Outcome RunKorvanel(const QStringList &args, int timeoutMs = 20000, const QString &stdoutFile = {},
                    const QProcessEnvironment &extra = {}, const QString &program = KORVANEL_BINARY)
{
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert(extra);
    p.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << "korvanel did not end in time";
    Outcome run;
    run.elapsedMs = clock.elapsed();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.stdoutText = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.stderrText = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// Asked for help or the version, korvanel answers on standard output and runs nothing. Only
// the first argument counts; after it, the argument check is as it always was.
TEST(Process, HelpAndVersionAnswerOnStandardOutput)
{
    const QString usage = "Usage: korvanel ";
    const QString version = "korvanel " KORVANEL_VERSION "\n";
    struct Row {
        QStringList args;
        int exitCode;
        QString stdoutStart;
        std::string stderrText;
    };
    const std::string notNumeric = std::string("korvanel: ") + korvanel::NotNumericText + "\n";
    const std::string badCommand = std::string("korvanel: ") + korvanel::BadCommandText + "\n";
    for (const Row &row :
         {Row{{"--help"}, 0, usage, ""}, Row{{"-h"}, 0, usage, ""},
          Row{{"", "--help"}, 0, usage, ""}, Row{{"-h", "jump"}, 0, usage, ""},
          Row{{"--version"}, 0, version, ""}, Row{{"-V"}, 0, version, ""},
          Row{{"--HELP"},
              korvanel::ExitArgumentError,
              "",
              "korvanel: unknown option \"--HELP\"; did you mean --help? (korvanel --help lists "
              "them)\n"},
          Row{{"help"},
              korvanel::ExitArgumentError,
              "",
              notNumeric +
                  "korvanel: \"help\" is no duration in milliseconds; did you mean --help?\n"},
          Row{{"3000", "--help"},
              korvanel::ExitArgumentError,
              "",
              badCommand + "korvanel: \"--help\" is not a command word\n"}}) {
        const Outcome run = RunKorvanel(row.args);
        const std::string what = row.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, row.exitCode) << what;
        if (row.stdoutStart.isEmpty()) {
            EXPECT_EQ(run.stdoutText, "") << what;
        } else {
            EXPECT_TRUE(run.stdoutText.startsWith(row.stdoutStart))
                << what << ": " << run.stdoutText.toStdString();
        }
        EXPECT_EQ(run.stderrText.toStdString(), row.stderrText) << what;
        EXPECT_LT(run.elapsedMs, 5000) << what;
    }
    // The version is the whole answer: one line.
    EXPECT_EQ(RunKorvanel({"--version"}).stdoutText, version);
}

// An answer that cannot all be written (a full disk) is a failure, said once on standard error.
TEST(Process, AnAnswerThatCannotBeWrittenFailsWithALine)
{
    for (const char *option : {"--help", "--version", "--list"}) {
        const Outcome run = RunKorvanel({option}, 20000, "/dev/full");
        EXPECT_EQ(run.exitCode, korvanel::ExitWriteFailed) << option;
        EXPECT_EQ(run.stderrText.toStdString(), "korvanel: write error: No space left on device\n")
            << option;
    }
}

TEST(Process, BadArgumentsExitTenWithTheTextOnStandardError)
{
    struct Row {
        QStringList args;
        std::string lines; // all of standard error
    };
    const std::string actions = "--home --calibrate --aim PAN,TILT --aim NAME --fire [N] --targets";
    for (const Row &row :
         {Row{{"3s", "jump"},
              std::string("korvanel: ") + korvanel::NotNumericText +
                  "\nkorvanel: \"3s\" is no duration in milliseconds\n"},
          Row{{"", "3000", "up", "jump"},
              std::string("korvanel: ") + korvanel::BadCommandText +
                  "\nkorvanel: \"jump\" is not a command word\n"},
          Row{{"--lsit"},
              "korvanel: unknown option \"--lsit\"; did you mean --list? (korvanel --help lists "
              "them)\n"},
          Row{{"--aim", "10,10", "--frie"},
              "korvanel: '--frie': not an action; did you mean --fire? (the actions are " +
                  actions + ")\n"},
          Row{{"--fire", "0"},
              "korvanel: --fire '0': the number of shots is a whole number from 1 to 99\n"},
          // Refused before anything is served, rather than served with the rest dropped.
          Row{{"--service", "--home"},
              "korvanel: --service takes nothing after it but --device WHICH and --idle-exit "
              "SECONDS, not '--home'\n"},
          Row{{"--service", "--device", "usb-1-2", "jump"},
              "korvanel: --service takes nothing after it but --device WHICH and --idle-exit "
              "SECONDS, not 'jump'\n"},
          Row{{"--device", "usb-1-2", "--service", "--device", "usb-1-3"},
              "korvanel: --device is given twice: --service serves one launcher\n"},
          Row{{"--service", "--device", "usb-1-2", "--idle-exit", "0"},
              "korvanel: --idle-exit '0': the seconds are a whole number from 1 to 86400\n"},
          Row{{"--service", "--idle-exit"},
              "korvanel: --idle-exit needs a number of seconds, from 1 to 86400\n"}}) {
        const Outcome run = RunKorvanel(row.args);
        EXPECT_EQ(run.exitCode, korvanel::ExitArgumentError) << row.args.join(' ').toStdString();
        EXPECT_EQ(run.stderrText.toStdString(), row.lines);
        EXPECT_LT(run.elapsedMs, 10000) << "an error with no display must not wait for a box";
    }
}

// A settings file that cannot be read may hold the device= that keeps the service to one
// launcher: with no --device the service serves nothing, rather than whatever is plugged in.
TEST(Process, TheServiceServesNothingWhileItsSettingsCannotBeRead)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(QDir(config.path()).mkpath("korvanel"));
    QFile file(config.path() + "/korvanel/korvanel.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[launcher]\ndevice=usb-1-2\n[span]\npan_degrees=wide\n");
    file.close();
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", config.path());
    // No bus either way: a service that got as far as serving would say that instead.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + config.path() + "/no-bus");

    const Outcome alone = RunKorvanel({"--service"}, 20000, {}, env);
    EXPECT_EQ(alone.exitCode, korvanel::ExitBusTrouble);
    EXPECT_EQ(alone.stderrText.toStdString(),
              "korvanel: " + file.fileName().toStdString() +
                  ": span/pan_degrees: \"wide\" is not a number of degrees (with '.' for a "
                  "fraction); nothing is served while the settings file cannot be read, for its "
                  "device= under [launcher] may choose the launcher (or give --device)\n");
    // A launcher named on the command line wins over device=, so the file is not needed.
    const Outcome named = RunKorvanel({"--device", "usb-1-2", "--service"}, 20000, {}, env);
    EXPECT_EQ(named.exitCode, korvanel::ExitBusTrouble);
    EXPECT_FALSE(named.stderrText.contains("nothing is served")) << named.stderrText.toStdString();
}

// Where no session bus is named, the service says where to run it, in its own words: a bus
// the library would start for itself (through X11, with a display) would serve nobody.
TEST(Process, TheServiceWithNoSessionBusSaysWhereToRunIt)
{
    QTemporaryDir runtime; // a runtime folder with no bus in it
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment noBus;
    noBus.insert("DBUS_SESSION_BUS_ADDRESS", "");
    noBus.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcessEnvironment withDisplay = noBus;
    withDisplay.insert("DISPLAY", ":97");
    for (const auto &[args, env] :
         {std::pair{QStringList{"--service"}, noBus},
          std::pair{QStringList{"--device", "usb-1-2", "--service"}, noBus},
          std::pair{QStringList{"--service"}, withDisplay}}) {
        const Outcome run = RunKorvanel(args, 20000, {}, env);
        const std::string what = args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, korvanel::ExitBusTrouble) << what;
        EXPECT_EQ(run.stderrText.toStdString(),
                  "korvanel: no session bus: run it in a desktop session, under "
                  "dbus-run-session, or with DBUS_SESSION_BUS_ADDRESS set\n")
            << what;
        EXPECT_EQ(run.stdoutText, "") << what;
    }
}

// Whether the bus at `address` has an owner of korvanel's name, asked as another program would.
bool korvanelServes(const QString &address)
{
    QProcess ask;
    ask.start("dbus-send", {"--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                            "string:io.github.korvanel.Korvanel1"});
    return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("boolean true");
}

// Started from a terminal, the service says once, when it serves, what it serves and how it
// ends; in a file (a unit's journal) it says nothing of it.
TEST(Process, TheServiceOnATerminalSaysWhatItServes)
{
    korvanel::test::PrivateBus bus;
    ASSERT_EQ(bus.start(), std::nullopt);
    QTemporaryDir config; // no settings file: nothing chooses the launcher but --device
    ASSERT_TRUE(config.isValid());
    struct Row {
        QStringList args;
        std::string serving;
    };
    for (const auto &[args, serving] : {
             Row{{"--device", "usb-1-2", "--service"},
                 "korvanel: serving io.github.korvanel.Korvanel1 on the session bus for the "
                 "launcher at usb-1-2; Ctrl+C ends it, the launcher stopped first\n"},
             Row{{"--service", "--idle-exit", "600"},
                 "korvanel: serving io.github.korvanel.Korvanel1 on the session bus for any "
                 "launcher plugged in; Ctrl+C ends it, or 600 s unneeded, the launcher stopped "
                 "first\n"},
         })
        for (const bool terminal : {true, false}) {
            int master = -1, slave = -1;
            ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
            termios mode{};
            ::tcgetattr(slave, &mode);
            mode.c_oflag &= ~static_cast<tcflag_t>(OPOST); // the bytes as written
            ::tcsetattr(slave, TCSANOW, &mode);
            QProcess service;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
            env.insert("XDG_CONFIG_HOME", config.path());
            service.setProcessEnvironment(env);
            const QString journal = config.filePath("stderr");
            service.setStandardErrorFile(journal);
            if (terminal)
                service.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
            service.start(KORVANEL_BINARY, args);
            ::close(slave);
            QElapsedTimer clock;
            clock.start();
            while (!korvanelServes(bus.address()) && clock.elapsed() < 10000)
                ::usleep(20000);
            EXPECT_TRUE(korvanelServes(bus.address())) << "terminal " << terminal;
            ::kill(static_cast<pid_t>(service.processId()), SIGTERM);
            EXPECT_TRUE(service.waitForFinished(10000));
            std::string said;
            char chunk[4096];
            pollfd polled{master, POLLIN, 0};
            while (::poll(&polled, 1, 0) > 0) {
                const ssize_t got = ::read(master, chunk, sizeof chunk);
                if (got <= 0)
                    break;
                said.append(chunk, static_cast<std::size_t>(got));
            }
            ::close(master);
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            said += file.readAll().toStdString();
            // Every other line (no udev daemon, say) may come too; this one only on a terminal.
            std::size_t count = 0;
            for (std::size_t at = said.find(serving); at != std::string::npos;
                 at = said.find(serving, at + 1))
                ++count;
            EXPECT_EQ(count, terminal ? 1U : 0U) << "terminal " << terminal << ": " << said;
        }
}

// --debug puts korvanel's own log categories on standard error for the run it stands before
// (here a shot at a launcher in memory); without it they stay off, and QT_LOGGING_RULES still
// has the last word.
TEST(Process, DebugPrintsTheLogCategoriesOfTheRun)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env;
    env.insert("XDG_CONFIG_HOME", config.path());
    // Nobody on the bus to hand the chain to: it runs here.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + config.path() + "/no-bus");
    const auto logLines = [](const Outcome &run, const QString &category) {
        return run.stderrText.split('\n').filter(QRegularExpression("^" + category + ": "));
    };

    const Outcome debugged =
        RunKorvanel({"--debug", "--fire"}, 20000, {}, env, KORVANEL_FAKE_LAUNCHER);
    EXPECT_EQ(debugged.exitCode, 0) << debugged.stderrText.toStdString();
    const QStringList sent = logLines(debugged, "korvanel\\.link").filter(" sent ");
    EXPECT_EQ(sent.size(), 2) << debugged.stderrText.toStdString();
    if (sent.size() == 2) {
        EXPECT_TRUE(sent.front().endsWith(": 10")) << sent.front().toStdString();
        EXPECT_TRUE(sent.back().endsWith(": 00")) << sent.back().toStdString();
    }
    EXPECT_FALSE(logLines(debugged, "korvanel\\.actions").isEmpty())
        << debugged.stderrText.toStdString();

    const Outcome plain = RunKorvanel({"--fire"}, 20000, {}, env, KORVANEL_FAKE_LAUNCHER);
    EXPECT_EQ(plain.exitCode, 0) << plain.stderrText.toStdString();
    EXPECT_EQ(logLines(plain, "korvanel\\.[a-z]+"), QStringList())
        << plain.stderrText.toStdString();

    env.insert("QT_LOGGING_RULES", "korvanel.link.debug=false");
    const Outcome ruled =
        RunKorvanel({"--debug", "--fire"}, 20000, {}, env, KORVANEL_FAKE_LAUNCHER);
    EXPECT_EQ(logLines(ruled, "korvanel\\.link"), QStringList()) << ruled.stderrText.toStdString();
    EXPECT_FALSE(logLines(ruled, "korvanel\\.actions").isEmpty()) << ruled.stderrText.toStdString();
}

TEST(Process, ShortScriptedRunsEndByThemselvesWithExitZero)
{
    // Start-up and shut-down add about 0.1 s on this machine under load; the bound leaves
    // room for a slow CI host while still catching a run that waits for anything else.
    struct Row {
        QStringList args;
        qint64 lengthMs;
    };
    for (const Row &row :
         {Row{{"300", "left", "fire"}, 300}, Row{{"0"}, 0}, Row{{"-100", "up"}, 0}}) {
        const Outcome run = RunKorvanel(row.args);
        const std::string what = row.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 0) << what << run.stderrText.toStdString();
        EXPECT_GE(run.elapsedMs, row.lengthMs) << what;
        EXPECT_LT(run.elapsedMs, row.lengthMs + 2000) << what;
    }
}

} // namespace
