#include "PlatformVerdict.h"

#include "ExitStatus.h"
#include "PlatformChoice.h"
#include "StartFailure.h"

namespace korvanel {

namespace {

// Platforms that show nothing and take no keys.
bool isHeadless(const QString &platformName)
{
    return platformName == QLatin1String("offscreen") || platformName == QLatin1String("minimal");
}

} // namespace

PlatformVerdict judgePlatform(RunKind kind, const QString &requested, const QString &platformName,
                              const QString &printed)
{
    PlatformVerdict verdict;
    if (!platformName.isEmpty() && !isHeadless(platformName))
        return verdict;

    verdict.onScreen = false;
    verdict.platformName = platformName.toLocal8Bit().toStdString();
    verdict.failure =
        startFailureOf(requested.isEmpty() ? QStringLiteral("offscreen") : requested, printed);
    // Nothing is wrong when the run itself asked for no display or for a headless platform.
    const bool failed =
        platformName.isEmpty()
            ? !requested.isEmpty() || kind == RunKind::Scripted
            : !requested.isEmpty() && !platformNames(requested).contains(platformName);

    switch (kind) {
    case RunKind::ArgumentError:
        // The argument error is the line; a box nobody can see would wait for ever.
        verdict.goOn = !platformName.isEmpty();
        verdict.exitStatus = ExitArgumentError;
        break;
    case RunKind::Scripted:
        verdict.goOn = !platformName.isEmpty();
        verdict.exitStatus = ExitNoDisplay;
        if (failed)
            verdict.trouble = verdict.goOn ? PlatformTrouble::ScriptWithoutWindow
                                           : PlatformTrouble::NothingStarted;
        break;
    case RunKind::Interactive:
        verdict.goOn = false;
        verdict.exitStatus = ExitNoDisplay;
        verdict.trouble = requested.isEmpty() ? PlatformTrouble::NoDisplayNamed
                          : failed            ? PlatformTrouble::WindowNotShown
                                              : PlatformTrouble::Headless;
        break;
    }
    return verdict;
}

} // namespace korvanel
