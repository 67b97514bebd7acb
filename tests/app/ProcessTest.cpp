// The built binary, run as a user would from a terminal or script with no display.
#include "ArgumentCheck.h"
#include "ExitStatus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString stdoutText;
    QString stderrText;
    qint64 elapsedMs = 0;
};

// `stdoutFile`, when given, takes standard output; `extra` is set in its environment.
Outcome RunKorvanel(const QStringList &args, int timeoutMs = 20000, const QString &stdoutFile = {},
                    const QProcessEnvironment &extra = {})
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
    p.start(KORVANEL_BINARY, args);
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
        const char *stderrText;
    };
    for (const Row &row :
         {Row{{"--help"}, 0, usage, ""}, Row{{"-h"}, 0, usage, ""},
          Row{{"", "--help"}, 0, usage, ""}, Row{{"-h", "jump"}, 0, usage, ""},
          Row{{"--version"}, 0, version, ""}, Row{{"-V"}, 0, version, ""},
          Row{{"--HELP"}, korvanel::ExitArgumentError, "", korvanel::NotNumericText},
          Row{{"help"}, korvanel::ExitArgumentError, "", korvanel::NotNumericText},
          Row{{"3000", "--help"}, korvanel::ExitArgumentError, "", korvanel::BadCommandText}}) {
        const Outcome run = RunKorvanel(row.args);
        const std::string what = row.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, row.exitCode) << what;
        if (row.stdoutStart.isEmpty()) {
            EXPECT_EQ(run.stdoutText, "") << what;
        } else {
            EXPECT_TRUE(run.stdoutText.startsWith(row.stdoutStart))
                << what << ": " << run.stdoutText.toStdString();
        }
        const QString expectedStderr = *row.stderrText ? QString(row.stderrText) + "\n" : "";
        EXPECT_EQ(run.stderrText, expectedStderr) << what;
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
        const char *text;
    };
    for (const Row &row :
         {Row{{"3s", "jump"}, korvanel::NotNumericText},
          Row{{"", "3000", "up", "jump"}, korvanel::BadCommandText},
          // Refused before anything is served, rather than served with the rest dropped.
          Row{{"--service", "--home"},
              "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, not "
              "'--home'"},
          Row{{"--service", "--device", "usb-1-2", "jump"},
              "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, not "
              "'jump'"},
          Row{{"--device", "usb-1-2", "--service", "--device", "usb-1-3"},
              "--device is given twice: --service serves one launcher"},
          Row{{"--service", "--device", "usb-1-2", "--idle-exit", "0"},
              "--idle-exit '0': the seconds are a whole number from 1 to 86400"},
          Row{{"--service", "--idle-exit"},
              "--idle-exit needs a number of seconds, from 1 to 86400"}}) {
        const Outcome run = RunKorvanel(row.args);
        EXPECT_EQ(run.exitCode, korvanel::ExitArgumentError) << row.args.join(' ').toStdString();
        EXPECT_TRUE(run.stderrText.contains(QString(row.text) + "\n"))
            << run.stderrText.toStdString();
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
