#include "Platform.h"

#include "ExitStatus.h"
#include "StderrLines.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korvanel {

namespace {

const QString HowToRunScripted = QStringLiteral(
    "to drive the launcher without a window, give a duration in milliseconds and commands, "
    "e.g. korvanel 2000 left fire");

// Platforms that show nothing and take no keys.
bool isHeadless(const QString &platformName)
{
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

// The plugin names of a platform list such as "wayland;xcb:option=1".
QStringList platformNames(const QString &platforms)
{
    QStringList names;
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts))
        names.append(entry.section(u':', 0, 0).trimmed());
    return names;
}

// Sends what is written to stderr into memory until finish(), so that Qt's and the display
// libraries' own lines about a display they could not reach can be folded into one.
class StderrCapture {
  public:
    StderrCapture()
    {
        // Lines queued before belong to the real standard error.
        flushStderrLines(StderrFlushBound);
        std::fflush(stderr);
        file_ = memfd_create("korvanel-platform-start", MFD_CLOEXEC);
        if (file_ < 0)
            return;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0)
            finish();
    }
    ~StderrCapture() { finish(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Puts stderr back; what was written to it meanwhile.
    QString finish()
    {
        QByteArray text;
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
        if (file_ >= 0) {
            char buffer[4096];
            ssize_t n = 0;
            lseek(file_, 0, SEEK_SET);
            while ((n = read(file_, buffer, sizeof buffer)) > 0)
                text.append(buffer, n);
            close(file_);
            file_ = -1;
        }
        return QString::fromLocal8Bit(text);
    }

  private:
    int file_ = -1;
    int saved_ = -1;
};

// The start in progress, for the fatal-message handler.
struct StartInProgress {
    RunKind kind;
    QString requested;
    StderrCapture *capture;
};
StartInProgress *startInProgress = nullptr;

void printLine(const QString &line)
{
    if (!line.isEmpty())
        sayOnStderr(line.toLocal8Bit().toStdString());
}

// Qt ends the process when no platform at all could start, not even the offscreen one (its
// plugin missing too). End it here instead, with a line and a status rather than a core dump.
void startMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg || !startInProgress) {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        return;
    }
    const QString printed = startInProgress->capture->finish();
    const PlatformVerdict verdict =
        judgePlatform(startInProgress->kind, startInProgress->requested, QString(), printed);
    printLine(verdict.line);
    flushStderrLines(StderrFlushBound);
    std::_Exit(verdict.exitStatus);
}

} // namespace

QString requestedPlatforms(const EnvironmentLookup &env)
{
    const QString chosen = env("QT_QPA_PLATFORM").trimmed();
    if (!chosen.isEmpty())
        return chosen;
    // What Qt picks by itself: Wayland first in a Wayland session, X otherwise.
    if (!env("WAYLAND_DISPLAY").isEmpty() || env("XDG_SESSION_TYPE") == QLatin1String("wayland"))
        return QStringLiteral("wayland;xcb");
    if (!env("DISPLAY").isEmpty())
        return QStringLiteral("xcb");
    return {};
}

QString startFailureReason(const QString &requested, const QString &printed)
{
    static const QRegularExpression category(QStringLiteral("^qt(\\.[\\w-]+)+: "));
    QStringList details;
    for (QString line : printed.split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        line.remove(category);
        // Qt's generic follow-ups say nothing the first line did not; the offscreen
        // platform's notes are about itself.
        if (line.isEmpty() || line.startsWith(QLatin1String("Could not load the Qt platform")) ||
            line.startsWith(QLatin1String("This application failed to start")) ||
            line.startsWith(QLatin1String("Available platform plugins")) ||
            line.startsWith(QLatin1String("QStandardPaths:")) || details.contains(line))
            continue;
        details.append(line);
    }
    const bool several = platformNames(requested).size() > 1;
    QString reason = QStringLiteral("the Qt platform%1 \"%2\" did not start")
                         .arg(several ? QStringLiteral("s") : QString(), requested);
    if (!details.isEmpty())
        reason += QStringLiteral(" (%1)").arg(details.join(QStringLiteral("; ")));
    return reason;
}

PlatformVerdict judgePlatform(RunKind kind, const QString &requested, const QString &platformName,
                              const QString &printed)
{
    PlatformVerdict verdict;
    if (!platformName.isEmpty() && !isHeadless(platformName))
        return verdict;

    verdict.onScreen = false;
    // Nothing is wrong when the run itself asked for no display or for a headless platform.
    const bool failed =
        platformName.isEmpty()
            ? !requested.isEmpty() || kind == RunKind::Scripted
            : !requested.isEmpty() && !platformNames(requested).contains(platformName);
    const QString reason =
        startFailureReason(requested.isEmpty() ? QStringLiteral("offscreen") : requested, printed);

    switch (kind) {
    case RunKind::ArgumentError:
        // The argument error is the line; a box nobody can see would wait for ever.
        verdict.goOn = !platformName.isEmpty();
        verdict.exitStatus = ExitArgumentError;
        break;
    case RunKind::Scripted:
        verdict.goOn = !platformName.isEmpty();
        verdict.exitStatus = ExitNoDisplay;
        if (failed && verdict.goOn)
            verdict.line = QStringLiteral("korvanel: cannot show the window: %1; running the "
                                          "script without it")
                               .arg(reason);
        else if (failed)
            verdict.line =
                QStringLiteral("korvanel: cannot run even without a window: %1").arg(reason);
        break;
    case RunKind::Interactive:
        verdict.goOn = false;
        verdict.exitStatus = ExitNoDisplay;
        if (requested.isEmpty())
            verdict.line = QStringLiteral("korvanel: no display to show the window on (DISPLAY "
                                          "and WAYLAND_DISPLAY are not set); %1")
                               .arg(HowToRunScripted);
        else if (failed)
            verdict.line = QStringLiteral("korvanel: cannot show the window: %1; %2")
                               .arg(reason, HowToRunScripted);
        else
            verdict.line = QStringLiteral("korvanel: the Qt platform \"%1\" shows no window and "
                                          "takes no keys; %2")
                               .arg(platformName, HowToRunScripted);
        break;
    }
    return verdict;
}

Platform::Platform(RunKind kind, const char *programPath) : programPath_(programPath)
{
    argv_[0] = programPath_.data();
    const QString requested =
        requestedPlatforms([](const char *name) { return qEnvironmentVariable(name); });
    if (requested.isEmpty() && kind != RunKind::Scripted) {
        // No display named at all: nothing to try.
        const PlatformVerdict verdict = judgePlatform(kind, requested, QString(), QString());
        printLine(verdict.line);
        exitStatus_ = verdict.exitStatus;
        return;
    }
    start(kind, requested);
}

Platform::~Platform() = default;

void Platform::start(RunKind kind, const QString &requested)
{
    // Whatever was asked for, the offscreen platform comes last for Qt to fall back on.
    const QString platforms = requested.isEmpty() ? QStringLiteral("offscreen")
                                                  : requested + QStringLiteral(";offscreen");
    qputenv("QT_QPA_PLATFORM", platforms.toLocal8Bit());
    // The Wayland app id: the desktop entry korvanel.desktop, whatever the binary is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvanel"));

    QString printed;
    {
        StderrCapture capture;
        StartInProgress progress{kind, requested, &capture};
        startInProgress = &progress;
        const QtMessageHandler previous = qInstallMessageHandler(startMessageHandler);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        qInstallMessageHandler(previous);
        startInProgress = nullptr;
        printed = capture.finish();
    }

    const PlatformVerdict verdict =
        judgePlatform(kind, requested, QGuiApplication::platformName(), printed);
    // On a real display Qt's notes are the user's to see; otherwise the verdict sums them up.
    if (verdict.onScreen && !printed.isEmpty())
        printLine(printed.chopped(printed.endsWith(u'\n') ? 1 : 0));
    printLine(verdict.line);
    onScreen_ = verdict.onScreen;
    if (!verdict.goOn) {
        app_.reset();
        exitStatus_ = verdict.exitStatus;
    }
}

} // namespace korvanel
