#include "LauncherState.h"

#include "Capabilities.h"
#include "HidDevice.h"
#include "HidOs.h"
#include "Launcher.h"
#include "ReportDescriptor.h"

namespace korvanel {

ReportShape reportShape(const hid::HidDeviceInfo &info, const hid::Capabilities &caps)
{
    if (info.descriptorError != 0)
        return ReportShape::Unknown;
    // The launcher's reports start with report ID 0, which numbered reports never use: a
    // command written so would be no report of the device's.
    if (caps.numbered)
        return ReportShape::Numbered;
    if (caps.outputReportByteLength < CommandReportBytes)
        return ReportShape::NoCommandReport;
    if (caps.inputReportByteLength == 0)
        return ReportShape::NoInputReport;
    // The lengths count the report-ID byte.
    if (caps.inputReportByteLength < EndStopReportBytes + 1)
        return ReportShape::ShortInputReport;
    return ReportShape::Launcher;
}

bool isLauncher(const hid::HidDevice &device)
{
    if (!hasLauncherIds(device.vendorId(), device.productId()))
        return false;
    const ReportShape shape = reportShape(device.info(), device.caps());
    return shape == ReportShape::Launcher || shape == ReportShape::Unknown;
}

bool isLauncher(const LauncherState &state)
{
    return state.drivability != Drivability::NotALauncher;
}

LauncherState launcherState(const hid::HidDeviceInfo &info, const hid::Capabilities &caps,
                            const hid::HidOpenFacts &opened)
{
    LauncherState state;
    state.node = info.node;
    state.shape = reportShape(info, caps);
    if (state.shape == ReportShape::Unknown) {
        state.drivability = Drivability::NoDescriptor;
        state.error = info.descriptorError;
        return state;
    }
    if (state.shape != ReportShape::Launcher) {
        state.drivability = Drivability::NotALauncher;
        return state;
    }
    using Status = hid::HidOpenFacts::Status;
    switch (opened.status) {
    case Status::Opened:
        state.drivability = Drivability::Drivable;
        break;
    case Status::NoAccess:
        state.drivability = Drivability::NoAccess;
        state.error = opened.error;
        break;
    case Status::InUse:
        state.drivability = Drivability::InUse;
        state.holderPid = opened.holderPid;
        state.holderName = opened.holderName;
        break;
    case Status::Failed:
        state.drivability = Drivability::Failed;
        state.error = opened.error;
        break;
    case Status::HolderUnknown:
        state.drivability = Drivability::HolderUnknown;
        state.error = opened.error;
        break;
    }
    return state;
}

LauncherState launcherStateOf(const hid::HidDevice &device)
{
    return launcherState(device.info(), device.caps(), device.opened());
}

LauncherState launcherStateOf(const hid::HidDeviceInfo &info, const hid::HidOpenFacts &opened)
{
    return launcherState(info, hid::parseReportDescriptor(info.descriptor), opened);
}

LauncherState servedState(LauncherState state, const std::optional<BusServer> &server)
{
    if (server && server->pid > 0 && state.drivability == Drivability::InUse &&
        state.holderPid == server->pid) {
        state.drivability = Drivability::Served;
        state.servedBy = server->front;
    }
    return state;
}

bool drivableNow(const LauncherState &state)
{
    return state.drivability == Drivability::Drivable;
}

bool listedAsDrivable(const LauncherState &state)
{
    return drivableNow(state) || state.drivability == Drivability::HolderUnknown ||
           state.drivability == Drivability::Served;
}

bool countsForChoice(const LauncherState &state)
{
    return listedAsDrivable(state) || state.drivability == Drivability::InUse;
}

} // namespace korvanel
