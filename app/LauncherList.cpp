#include "LauncherList.h"

#include "ExitStatus.h"
#include "HidOs.h"
#include "Launcher.h"
#include "ReportDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

std::string holderText(const LauncherState &state)
{
    if (state.holderPid <= 0)
        return "another process";
    std::string text = "process " + std::to_string(state.holderPid);
    if (!state.holderName.empty())
        text += " (" + state.holderName + ")";
    return text;
}

// The verdict after the node and IDs, then the lines that say what to do.
std::string verdict(const LauncherState &state)
{
    switch (state.drivability) {
    case Drivability::Drivable:
        return "can be driven\n";
    case Drivability::NoAccess:
        return "cannot be driven: you may not open it for reading and writing (" +
               std::string(std::strerror(state.error)) +
               ")\n"
               "  Install korvanel's udev rule, 70-korvanel.rules (the package and cmake "
               "--install\n"
               "  put it in place), then apply it:\n"
               "    sudo udevadm control --reload-rules\n"
               "    sudo udevadm trigger --subsystem-match=hidraw\n"
               "  or unplug the launcher and plug it in again. The rule is for the user at the\n"
               "  machine itself; for other users see the README.\n";
    case Drivability::InUse:
        return "cannot be driven: in use by " + holderText(state) +
               "\n"
               "  End that program to drive the launcher.\n";
    case Drivability::NoOutputReport:
        return "cannot be driven: it has the launcher's IDs but no output report, so it cannot\n"
               "  take commands\n";
    case Drivability::Failed:
        break;
    }
    return "cannot be driven: its node cannot be opened (" +
           std::string(std::strerror(state.error)) + ")\n";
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
        text += launcher.state.node + "  " + hex4(launcher.vendorId) + ":" +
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
