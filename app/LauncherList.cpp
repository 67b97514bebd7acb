#include "LauncherList.h"

#include "ExitStatus.h"
#include "HidOs.h"
#include "Launcher.h"
#include "LauncherWords.h"
#include "Messages.h"
#include "PrintableText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

std::vector<ListedLauncher> listLaunchers(hid::HidOs &os, const NodeProber &probe,
                                          const ServerLook &server)
{
    std::vector<ListedLauncher> launchers;
    for (const hid::HidDeviceInfo &info : os.enumerate()) {
        // Each device of the launcher's IDs is listed, one of another kind as not a launcher.
        if (!hasLauncherIds(info.vendorId, info.productId))
            continue;
        launchers.push_back({info.vendorId, info.productId, info.port,
                             launcherStateOf(info, hid::expectedOpen(probe(info.node)))});
    }
    const bool held = std::any_of(launchers.begin(), launchers.end(), [](const auto &launcher) {
        return launcher.state.drivability == Drivability::InUse;
    });
    if (held && server) {
        const std::optional<BusServer> serving = server();
        for (ListedLauncher &launcher : launchers)
            launcher.state = servedState(std::move(launcher.state), serving);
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

std::string_view verdictKeyword(const LauncherState &state)
{
    switch (state.drivability) {
    case Drivability::Drivable:
    // Nothing known stands in the way, as --list's status counts it; the words say what is not
    // known.
    case Drivability::HolderUnknown:
        return "ready";
    case Drivability::NoAccess:
        return "no-access";
    case Drivability::InUse:
        return "in-use";
    case Drivability::Served:
        return "served";
    case Drivability::NotALauncher:
        // A command is written as report 0, which numbered reports never are.
        return state.shape == ReportShape::NoInputReport ||
                       state.shape == ReportShape::ShortInputReport
                   ? "no-input-report"
                   : "no-output-report";
    case Drivability::NoDescriptor:
        return "unreadable";
    case Drivability::Failed:
        break;
    }
    return "not-opened";
}

std::string launcherListJson(const std::vector<ListedLauncher> &launchers,
                             const std::function<Calibration(const ListedLauncher &)> &calibration)
{
    // Names, nodes and ports go in as the system gave them; the JSON writer escapes them.
    const auto text = [](const std::string &bytes) { return QString::fromStdString(bytes); };
    QJsonArray list;
    for (const ListedLauncher &launcher : launchers) {
        const Calibration calibrated = calibration(launcher);
        list.append(QJsonObject{
            {"node", text(launcher.state.node)},
            {"port", launcher.port.empty() ? QJsonValue() : QJsonValue(text(launcher.port))},
            {"vendor_id", launcher.vendorId},
            {"product_id", launcher.productId},
            {"calibrated", calibrated == Calibration::Unknown
                               ? QJsonValue()
                               : QJsonValue(calibrated == Calibration::Calibrated)},
            {"verdict", QString::fromLatin1(verdictKeyword(launcher.state))},
            {"words", text(verdictText(launcher.state))},
        });
    }
    return QJsonDocument(list).toJson(QJsonDocument::Indented).toStdString();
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
