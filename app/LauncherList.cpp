#include "LauncherList.h"

#include "ExitStatus.h"
#include "HidOs.h"
#include "Launcher.h"
#include "LauncherWords.h"
#include "Messages.h"
#include "PrintableText.h"

#include <algorithm>

namespace korvanel {

namespace {

// What to do, indented under the launcher's own line.
std::string indented(const std::string &lines)
{
    std::string text;
    std::size_t start = 0;
    while (start < lines.size()) {
        const std::size_t end = lines.find('\n', start);
        text += "  " + lines.substr(start, end - start + 1);
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return text;
}

std::string calibrationText(Calibration calibration)
{
    switch (calibration) {
    case Calibration::Calibrated:
        return "calibrated";
    case Calibration::NotCalibrated:
        return "not calibrated";
    case Calibration::Unknown:
        break;
    }
    return "calibration unknown";
}

} // namespace

std::vector<ListedLauncher> listLaunchers(hid::HidOs &os, const NodeProber &probe)
{
    std::vector<ListedLauncher> launchers;
    for (const hid::HidDeviceInfo &info : os.enumerate()) {
        // Each device of the launcher's IDs is listed, one of another kind as not a launcher.
        if (!hasLauncherIds(info.vendorId, info.productId))
            continue;
        launchers.push_back({info.vendorId, info.productId, info.port,
                             launcherStateOf(info, hid::expectedOpen(probe(info.node)))});
    }
    return launchers;
}

std::string launcherListText(const std::vector<ListedLauncher> &launchers,
                             const std::function<Calibration(const ListedLauncher &)> &calibration)
{
    if (launchers.empty())
        return noLauncherListedText();
    std::string text;
    for (const ListedLauncher &launcher : launchers)
        text += printable(launcher.state.node) + "  " + portText(launcher.port) + "  " +
                usbIdText(launcher.vendorId, launcher.productId) + "  " +
                calibrationText(calibration(launcher)) + "  " + verdictText(launcher.state) + "\n" +
                indented(whatToDoAbout(launcher.state));
    return text;
}

std::size_t launcherCount(const std::vector<ListedLauncher> &listed)
{
    return static_cast<std::size_t>(std::count_if(
        listed.begin(), listed.end(), [](const auto &one) { return isLauncher(one.state); }));
}

Calibration calibrationOf(const KnownPositions &positions, const ListedLauncher &launcher,
                          std::size_t launchers)
{
    // Another kind of device has no travel times, whatever the plain [travel] holds.
    if (!isLauncher(launcher.state))
        return Calibration::NotCalibrated;
    const std::optional<TravelTimes> travel = travelFor(positions, launcher.port, launchers == 1);
    return travel && plausibleTravel(*travel) ? Calibration::Calibrated
                                              : Calibration::NotCalibrated;
}

int launcherListStatus(const std::vector<ListedLauncher> &launchers)
{
    const bool any = std::any_of(launchers.begin(), launchers.end(), [](const auto &launcher) {
        return listedAsDrivable(launcher.state);
    });
    return any ? ExitDone : ExitNoDrivableLauncher;
}

} // namespace korvanel
