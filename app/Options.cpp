#include "Options.h"

#include "ActionSetup.h"
#include "ExitStatus.h"
#include "HelpWords.h"
#include "HidOs.h"
#include "LauncherList.h"
#include "Messages.h"
#include "ServingKorvanel.h"
#include "SettingsWords.h"
#include "StderrLines.h"

#include <cerrno>

namespace korvanel {

std::optional<int> writeOut(std::FILE *out, const std::string &text)
{
    errno = 0;
    if (std::fputs(text.c_str(), out) == EOF || std::fflush(out) != 0)
        return errno;
    return std::nullopt;
}

std::optional<int> writeAndClose(std::FILE *out, const std::string &text)
{
    if (const std::optional<int> error = writeOut(out, text)) {
        std::fclose(out);
        return error;
    }
    // A write that failed before, its errno long gone.
    const bool failedBefore = std::ferror(out) != 0;
    errno = 0;
    if (std::fclose(out) != 0)
        return errno;
    if (failedBefore)
        return 0;
    return std::nullopt;
}

namespace {

// Whether each listed launcher is calibrated, from the settings file; unknown when it cannot
// be read, which standard error says.
std::function<Calibration(const ListedLauncher &)> calibrations(std::size_t launchers)
{
    auto read = readKnownPositionsFile(QProcessEnvironment::systemEnvironment());
    if (const auto *error = std::get_if<SettingsError>(&read)) {
        if (launchers > 0)
            sayOnStderr(programLine(calibrationUnknownText(settingsErrorText(*error))));
        return [](const ListedLauncher &) { return Calibration::Unknown; };
    }
    return [known = std::get<KnownPositionsFile>(std::move(read)).positions,
            launchers](const ListedLauncher &launcher) {
        return calibrationOf(known, launcher, launchers);
    };
}

} // namespace

std::optional<int> answerRequest(const Invocation &invocation,
                                 const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs)
{
    std::string text;
    int status = ExitDone;
    if (std::holds_alternative<ShowHelp>(invocation)) {
        text = helpText();
    } else if (std::holds_alternative<ShowVersion>(invocation)) {
        text = versionText(KORVANEL_VERSION);
    } else if (const auto *list = std::get_if<ListLaunchers>(&invocation)) {
        const std::unique_ptr<hid::HidOs> os = makeHidOs();
        const std::vector<ListedLauncher> launchers =
            listLaunchers(*os, hid::probeNode, [] { return servingKorvanel(); });
        // An empty list that is no answer: the devices could not be listed.
        if (const std::optional<hid::HidProblem> problem = os->listingProblem())
            sayOnStderr(problemText(*problem));
        const auto calibrated = calibrations(launcherCount(launchers));
        text = list->json ? launcherListJson(launchers, calibrated)
                          : launcherListText(launchers, calibrated);
        status = launcherListStatus(launchers);
    } else {
        return std::nullopt;
    }
    if (const std::optional<int> error = writeAndClose(stdout, text)) {
        sayOnStderr(writeErrorText(*error));
        return ExitWriteFailed;
    }
    return status;
}

} // namespace korvanel
