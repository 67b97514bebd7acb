#include "LauncherLink.h"

#include "Ending.h"
#include "HidController.h"
#include "HidDevice.h"

#include <QLoggingCategory>

#include <thread>

namespace korvanel {

Q_LOGGING_CATEGORY(linkLog, "korvanel.link", QtWarningMsg)

namespace {

bool isLauncher(const hid::HidDevice *device)
{
    return korvanel::isLauncher(*device);
}

bool drivable(const hid::HidDevice &device)
{
    return drivableNow(launcherStateOf(device));
}

double secondsOf(TimePoint at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

} // namespace

LauncherLink::LauncherLink(std::unique_ptr<hid::HidOs> hidOs, QObject *parent) : QObject(parent)
{
    // The controller queues its first scan now, so it runs before anything else is due.
    controller_ = new hid::HidController(std::move(hidOs), this);
    controller_->onArrival = [this](hid::HidDevice *device) { arrival(device); };
    controller_->onRemoval = [this](hid::HidDevice *device) {
        if (removal(device))
            driveNext();
    };
    controller_->onProblem = [this](const hid::HidProblem &problem) {
        if (events.problem)
            events.problem(problem);
    };
    controller_->onDeviceData = [this](hid::HidDevice *device, std::uint8_t,
                                       const std::uint8_t *data,
                                       std::uint16_t size) { report(device, data, size); };
}

LauncherLink::~LauncherLink()
{
    delete controller_;
}

bool LauncherLink::canDrive() const
{
    return driven_ && driven_->hasAccess() && drivable(*driven_);
}

void LauncherLink::arrival(hid::HidDevice *device)
{
    if (!isLauncher(device) || keepToDriven_)
        return;
    // A launcher claimed earlier stays claimed; the newest one is driven.
    hid::HidDevice *claimed =
        controller_->claim([](const auto &found) { return isLauncher(&found); });
    if (!claimed) {
        // One that another korvanel holds is never claimed; with nothing driven, the light
        // says why nothing is.
        if (!driven_)
            showUndriven(nullptr);
        return;
    }
    // Should the process end or pause behind the program's back, this launcher stops too. One
    // we may not write to was never moved by us.
    if (!claimed->keepLastResortReport(
            outputReport(CmdStop, claimed->caps().outputReportByteLength)) &&
        claimed->hasAccess() && events.problem)
        events.problem({hid::HidProblem::Kind::NoLastResortStop, claimed->node(), {}, 0, 0, {}});
    // One that cannot be driven does not take over from one that is.
    if (driven_ && driven_ != claimed && !drivable(*claimed) && drivable(*driven_))
        return;
    const bool changed = driven_ != claimed;
    // The launcher left behind would keep its last command for ever: stop it first. One this
    // process never wrote to was never moved by it, and gets nothing: it may be no launcher
    // at all, only a device with the launcher's IDs.
    if (changed) {
        deadlineStop_.disarm();
        catchUp();
    }
    if (driven_ && changed && drivenWritten_ && !stopFirmly(driven_))
        owedStops_.push_back(driven_);
    if (changed)
        drivenWritten_ = false;
    driven_ = claimed;
    notTaken_ = false;
    inForce_ = CmdStop;
    if (changed) {
        facts_.forget();
        if (events.drivenChanged)
            events.drivenChanged();
    }
    // Lime only for a launcher that takes commands; red, with the reason, for any other.
    showLauncher(launcherStateOf(*driven_));
}

bool LauncherLink::removal(hid::HidDevice *device)
{
    if (!isLauncher(device))
        return false;
    std::erase(owedStops_, device);
    if (device != driven_) {
        // An undriven launcher went away: drop our claim on it, leave the driven one alone.
        if (device->isClaimed())
            controller_->destroy(device);
        if (!driven_)
            showUndriven(device);
        return false;
    }
    deadlineStop_.disarm();
    catchUp();
    controller_->destroy(driven_);
    driven_ = nullptr;
    drivenWritten_ = false;
    notTaken_ = false;
    inForce_ = CmdStop;
    facts_.forget();
    if (events.drivenChanged)
        events.drivenChanged();
    return true;
}

void LauncherLink::driveNext()
{
    deadlineStop_.disarm();
    catchUp();
    driven_ = drivableLauncher();
    drivenWritten_ = false;
    if (driven_)
        showLauncher(launcherStateOf(*driven_));
    else
        showUndriven(nullptr);
}

void LauncherLink::lookAgain()
{
    std::vector<std::string> held;
    for (const hid::HidDevice *device : controller_->devices()) {
        if (device->isPluggedIn() && !device->isClaimed() && isLauncher(device) &&
            device->opened().status == hid::HidOpenResult::Status::InUse)
            held.push_back(device->instance());
    }
    for (const std::string &instance : held) {
        const auto find = [this, &instance]() -> hid::HidDevice * {
            for (hid::HidDevice *device : controller_->devices()) {
                if (device->isPluggedIn() && device->instance() == instance)
                    return device;
            }
            return nullptr;
        };
        hid::HidDevice *device = find();
        if (!device)
            continue;
        // Made anew, and so opened again.
        controller_->destroy(device);
        if (hid::HidDevice *fresh = find();
            fresh && fresh->opened().status != hid::HidOpenResult::Status::InUse)
            arrival(fresh);
    }
}

std::optional<EndStops> LauncherLink::report(hid::HidDevice *device, const std::uint8_t *data,
                                             std::uint16_t size)
{
    // Only the driven launcher's end stops count.
    if (device != driven_)
        return std::nullopt;
    catchUp();
    const std::optional<EndStops> stops = endStopBytes(data, size);
    if (stops) {
        const TimePoint now = Clock::now();
        qCDebug(linkLog, "%.6f report %s: end stops %02x %02x", secondsOf(now),
                driven_->node().c_str(), stops->StopByte0, stops->StopByte1);
        facts_.reportSeen(now, stops->StopByte0, stops->StopByte1);
        if (events.reported)
            events.reported();
    }
    return stops;
}

Command LauncherLink::outgoing(Command command)
{
    // Once the process is told to end, only a stop may go out.
    return caughtEndingSignal() != 0 ? CmdStop : command;
}

void LauncherLink::send(Command command)
{
    // Once this returns no deadline stop can come after the command below.
    deadlineStop_.disarm();
    catchUp();
    command = outgoing(command);
    inForce_ = command;
    if (!canDrive())
        return;
    // The length is asked on every call; whatever it is, the report is written whole.
    const std::vector<std::uint8_t> report =
        outputReport(command, driven_->caps().outputReportByteLength);
    sentThisTick_ = true;
    drivenWritten_ = true;
    const TimePoint now = Clock::now();
    const hid::HidWriteResult result = driven_->write(report.data(), report.size());
    qCDebug(linkLog, "%.6f sent %s: %02x%s", secondsOf(now), driven_->node().c_str(),
            static_cast<unsigned>(command), result ? "" : " (not taken)");
    noteResult(result);
    // Where the launcher points follows what it took.
    if (result)
        facts_.commandTaken(now, command);
}

void LauncherLink::stopBy(std::optional<TimePoint> at)
{
    if (!at || !canDrive() || inForce_ == CmdStop || notTaken_) {
        deadlineStop_.disarm();
        return;
    }
    deadlineStop_.arm(driven_->descriptor(),
                      outputReport(CmdStop, driven_->caps().outputReportByteLength), *at);
}

void LauncherLink::catchUp()
{
    const std::optional<TimePoint> stoppedAt = deadlineStop_.takeWritten();
    if (!stoppedAt)
        return;
    qCDebug(linkLog, "%.6f sent %s: 00 at the move's end, the event loop being late",
            secondsOf(*stoppedAt), driven_ ? driven_->node().c_str() : "-");
    inForce_ = CmdStop;
    facts_.commandTaken(*stoppedAt, CmdStop);
}

void LauncherLink::noteResult(hid::HidWriteResult result)
{
    if (static_cast<bool>(result) != notTaken_)
        return;
    if (!result) {
        notTaken_ = true;
        if (events.notTaken)
            events.notTaken(launcherStateOf(*driven_), result.error);
        if (events.problem)
            events.problem({hid::HidProblem::Kind::CommandNotWritten, driven_->node(), "write",
                            result.error, 0, ""});
        return;
    }
    notTaken_ = false;
    showLauncher(launcherStateOf(*driven_));
    if (events.problem)
        events.problem(
            {hid::HidProblem::Kind::CommandsWrittenAgain, driven_->node(), "write", 0, 0, {}});
}

void LauncherLink::retry()
{
    catchUp();
    if (notTaken_ && !sentThisTick_)
        send(inForce_);
    std::erase_if(owedStops_, [this](hid::HidDevice *device) { return writeStop(device); });
}

bool LauncherLink::writeStop(hid::HidDevice *device)
{
    const std::vector<std::uint8_t> report =
        outputReport(CmdStop, device->caps().outputReportByteLength);
    const hid::HidWriteResult result = device->write(report.data(), report.size());
    qCDebug(linkLog, "%.6f sent %s: 00 to a launcher left behind%s", secondsOf(Clock::now()),
            device->node().c_str(), result ? "" : " (not taken)");
    return static_cast<bool>(result);
}

bool LauncherLink::stopFirmly(hid::HidDevice *device)
{
    // A launcher we may not write to was never moved by us.
    if (!device->hasAccess())
        return true;
    if (writeStop(device))
        return true;
    // A stalled device may take the stop a moment later. The waits are short and few, so the
    // program stays responsive; what still fails is told.
    for (const std::chrono::milliseconds pause : StopRetryPauses) {
        std::this_thread::sleep_for(pause);
        if (writeStop(device))
            return true;
    }
    if (events.problem)
        events.problem({hid::HidProblem::Kind::StopNotWritten, device->node(), "write", 0, 0, {}});
    return false;
}

bool LauncherLink::makeSureAllStopped()
{
    bool allStopped = true;
    // The driven launcher: a stop through the one write path, so the light and the position
    // follow; tried again for a moment while it is not taken.
    if (canDrive()) {
        // The stop that ends a run has mostly gone out just before; a failed one is tried again.
        if (inForce_ != CmdStop)
            send(CmdStop);
        for (std::size_t i = 0; notTaken_ && i < std::size(StopRetryPauses); ++i) {
            std::this_thread::sleep_for(StopRetryPauses[i]);
            send(CmdStop);
        }
        if (notTaken_) {
            allStopped = false;
            if (events.problem)
                events.problem(
                    {hid::HidProblem::Kind::StopNotWritten, driven_->node(), "write", 0, 0, {}});
        }
    }
    for (hid::HidDevice *device : owedStops_)
        allStopped = stopFirmly(device) && allStopped;
    owedStops_.clear();
    return allStopped;
}

bool LauncherLink::release()
{
    const bool allStopped = makeSureAllStopped();
    // Its duplicate of the descriptor would keep the launcher held.
    deadlineStop_.disarm();
    if (driven_) {
        // Closed, not destroyed: the controller makes a plugged-in device it destroys anew,
        // opened and locked, which would hold the launcher until the process is gone.
        driven_->close();
        driven_ = nullptr;
    }
    return allStopped;
}

void LauncherLink::showLauncher(const LauncherState &state)
{
    if (events.shown)
        events.shown(state);
}

hid::HidDevice *LauncherLink::drivableLauncher() const
{
    const std::vector<hid::HidDevice *> devices = controller_->devices();
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
        hid::HidDevice *device = *it;
        if (device->isClaimed() && device->isPluggedIn() && isLauncher(device) && drivable(*device))
            return device;
    }
    return nullptr;
}

void LauncherLink::showUndriven(const hid::HidDevice *gone)
{
    for (const hid::HidDevice *device : controller_->devices()) {
        if (device != gone && device->isPluggedIn() && isLauncher(device) &&
            device->opened().status == hid::HidOpenResult::Status::InUse) {
            showLauncher(launcherStateOf(*device));
            return;
        }
    }
    if (events.noLauncher)
        events.noLauncher();
}

} // namespace korvanel
