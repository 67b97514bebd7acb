#include "Platform.h"

#include "Messages.h"
#include "PlatformChoice.h"
#include "QtStart.h"
#include "StderrLines.h"

#include <QApplication>

namespace korvanel {

namespace {

void printLine(const std::string &line)
{
    if (!line.empty())
        sayOnStderr(line);
}

} // namespace

Platform::Platform(RunKind kind, const char *programPath) : programPath_(programPath)
{
    argv_[0] = programPath_.data();
    const QString requested =
        requestedPlatforms([](const char *name) { return qEnvironmentVariable(name); });
    if (requested.isEmpty() && kind != RunKind::Scripted) {
        // No display named at all: nothing to try.
        const PlatformVerdict verdict = judgePlatform(kind, requested, QString(), QString());
        printLine(platformTroubleText(verdict.trouble, verdict.failure, verdict.platformName));
        exitStatus_ = verdict.exitStatus;
        return;
    }
    start(kind, requested);
}

Platform::~Platform() = default;

void Platform::start(RunKind kind, const QString &requested)
{
    qputenv("QT_QPA_PLATFORM", platformsToTry(requested).toLocal8Bit());
    // The Wayland app id: the desktop entry korvanel.desktop, whatever the binary is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("korvanel"));

    QtStart started = startQt(argc_, argv_, [kind, &requested](const QString &printed) {
        const PlatformVerdict verdict = judgePlatform(kind, requested, QString(), printed);
        printLine(platformTroubleText(verdict.trouble, verdict.failure, verdict.platformName));
        return verdict.exitStatus;
    });
    app_ = std::move(started.app);
    const QString &printed = started.printed;

    const PlatformVerdict verdict =
        judgePlatform(kind, requested, QGuiApplication::platformName(), printed);
    // On a real display Qt's notes are the user's to see; otherwise the verdict sums them up.
    if (verdict.onScreen && !printed.isEmpty())
        printLine(printed.chopped(printed.endsWith(u'\n') ? 1 : 0).toLocal8Bit().toStdString());
    printLine(platformTroubleText(verdict.trouble, verdict.failure, verdict.platformName));
    onScreen_ = verdict.onScreen;
    if (!verdict.goOn) {
        app_.reset();
        exitStatus_ = verdict.exitStatus;
    }
}

} // namespace korvanel
