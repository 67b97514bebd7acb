#include "LauncherState.h"

#include "Capabilities.h"
#include "HidDevice.h"
#include "HidOs.h"
#include "ReportDescriptor.h"

namespace korvanel {

namespace {

// A command goes out as the report-ID byte and the command byte: an output report shorter
// than that cannot carry one. The length counts the report-ID byte.
constexpr std::size_t CommandReportBytes = 2;

} // namespace

LauncherState launcherState(const hid::HidDeviceInfo &info, const hid::Capabilities &caps,
                            const hid::HidOpenFacts &opened)
{
    LauncherState state;
    state.node = info.node;
    if (info.descriptorError != 0) {
        state.drivability = Drivability::NoDescriptor;
        state.error = info.descriptorError;
        return state;
    }
    if (caps.outputReportByteLength < CommandReportBytes) {
        state.drivability = Drivability::NoOutputReport;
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

} // namespace korvanel
