#include "LauncherList.h"

#include "ExitStatus.h"
#include "HidOs.h"
#include "Launcher.h"
#include "Messages.h"
#include "PrintableText.h"
#include "ReportDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace korvanel {

namespace {

LauncherState judge(const hid::HidDeviceInfo &info, const hid::NodeProbe &probe)
{
    LauncherState state;
    state.node = info.node;
    // In the order a user would have to mend them: a device that cannot take a command is
    // no launcher to drive, and a lock matters only to whoever may open the node.
    if (!takesCommands(hid::parseReportDescriptor(info.descriptor).outputReportByteLength)) {
        state.drivability = Drivability::NoOutputReport;
    } else if (probe.accessError == EACCES || probe.accessError == EPERM) {
        state.drivability = Drivability::NoAccess;
        state.error = probe.accessError;
    } else if (probe.accessError != 0) {
        state.drivability = Drivability::Failed;
        state.error = probe.accessError;
    } else if (probe.locked) {
        state.drivability = Drivability::InUse;
        state.holderPid = probe.holderPid;
        state.holderName = probe.holderName;
    } else {
        state.drivability = Drivability::Drivable;
    }
    return state;
}

std::string hex4(std::uint16_t value)
{
    char text[5];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
    return text;
}

std::string verdict(const LauncherState &state)
{
    if (state.drivability == Drivability::Drivable)
        return "can be driven\n";
    return "cannot be driven: " + whyNotDrivable(state) + "\n" + whatToDoAbout(state);
}

} // namespace

std::vector<ListedLauncher> listLaunchers(hid::HidOs &os, const NodeProber &probe)
{
    std::vector<ListedLauncher> launchers;
    for (const hid::HidDeviceInfo &info : os.enumerate()) {
        if (info.vendorId != LauncherVendorId || info.productId != LauncherProductId)
            continue;
        launchers.push_back({info.vendorId, info.productId, judge(info, probe(info.node))});
    }
    return launchers;
}

std::string launcherListText(const std::vector<ListedLauncher> &launchers)
{
    if (launchers.empty())
        return "No launcher found (USB ID " + hex4(LauncherVendorId) + ":" +
               hex4(LauncherProductId) + "). Plug one in, then ask again.\n";
    std::string text;
    for (const ListedLauncher &launcher : launchers)
        text += printable(launcher.state.node) + "  " + hex4(launcher.vendorId) + ":" +
                hex4(launcher.productId) + "  " + verdict(launcher.state);
    return text;
}

int launcherListStatus(const std::vector<ListedLauncher> &launchers)
{
    const bool any = std::any_of(launchers.begin(), launchers.end(), [](const auto &launcher) {
        return launcher.state.drivability == Drivability::Drivable;
    });
    return any ? ExitDone : ExitNoDrivableLauncher;
}

} // namespace korvanel
