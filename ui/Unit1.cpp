#include "Unit1.h"

#include "ActionDriver.h"
#include "Colours.h"
#include "Ending.h"
#include "HidController.h"
#include "KeyCodes.h"
#include "KeyTable.h"
#include "LastResortStop.h"
#include "Launcher.h"
#include "LauncherState.h"
#include "PositionKeys.h"
#include "ScriptedSetup.h"
#include "Tick.h"
#include "WindowManagerHints.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <thread>
#include <utility>

namespace korvanel {

namespace {
bool isLauncher(const hid::HidDevice *dev)
{
    return dev->vendorId() == LauncherVendorId && dev->productId() == LauncherProductId;
}
} // namespace

TwPindle::TwPindle(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      run_(std::move(run))
{
    setupUi(this);
    setFixedSize(size());
    // A title bar with the caption only, but the window must still close and minimise
    // under every window manager; Qt's flags cannot say both.
    allowMoveMinimiseClose(*this);
    light_ = std::make_unique<StatusLight>(shpHere);

    // The controller queues its first scan now, so it runs before the first tick.
    HidCtrl = new hid::HidController(std::move(hidOs), this);
    HidCtrl->onArrival = [this](hid::HidDevice *dev) { HidCtrlArrival(dev); };
    HidCtrl->onRemoval = [this](hid::HidDevice *dev) { HidCtrlRemoval(dev); };
    HidCtrl->onProblem = [this](const hid::HidProblem &problem) {
        if (onProblem)
            onProblem(problem);
    };
    HidCtrl->onDeviceData = [this](hid::HidDevice *dev, std::uint8_t id, const std::uint8_t *bytes,
                                   std::uint16_t count) {
        HidCtrlDeviceData(dev, id, bytes, count);
    };

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(TickInterval);
    connect(Timer1, &QTimer::timeout, this, &TwPindle::Timer1Timer);
    Timer1->start();

    FormCreate();
    // Keys bound: an interactive run.
    if (onKeyDown_) {
        PositionKeys::Outlets outlets;
        // Held keys and slow mode would change an action's commands at the next tick.
        outlets.takeControls = [this] {
            Requested = CmdStop;
            SlowMode = false;
        };
        outlets.send = [this](Command c) { sendActionCommand(c); };
        outlets.beforeAdvance = [this] { notePause(); };
        outlets.say = [this](const std::string &line) {
            if (onKeyLine)
                onKeyLine(line);
        };
        positionKeys_ = std::make_unique<PositionKeys>(*light_, *this, std::move(outlets));
    }
}

TwPindle::~TwPindle()
{
    // The timers go first, so nothing can reach a launcher that is being released.
    positionKeys_.reset();
    actions_.reset();
    delete Timer1;
    delete HidCtrl;
}

void TwPindle::FormCreate()
{
    const TimePoint now = Clock::now();
    resetForNewWindow(*this, now);
    if (applyScriptedSetup(*this, run_, now)) {
        // The words decide a scripted run: no key may change the controls.
        onKeyDown_ = nullptr;
        onKeyUp_ = nullptr;
    }
}

void TwPindle::carryOut(std::vector<PlannedAction> actions, RunSettings settings)
{
    // The chain decides every command: no key may change them.
    onKeyDown_ = nullptr;
    onKeyUp_ = nullptr;
    positionKeys_.reset();
    actions_ = std::make_unique<ActionDriver>(
        ActionRun(std::move(actions), settings),
        ActionDriver::Outlets{[this](Command c) { sendActionCommand(c); },
                              [this] {
                                  if (onShowTargets)
                                      onShowTargets();
                              },
                              [this](const Step &step) {
                                  record_.actionFault = step.fault;
                                  record_.actionsDone = !step.fault.has_value();
                                  endActions();
                              },
                              [this] { notePause(); }});
}

void TwPindle::startActions()
{
    if (!actions_)
        return;
    actionsStarted_ = true;
    if (!canDrive()) {
        actions_->halt();
        endActions();
        return;
    }
    actionsAwaitReport_ = true;
    QTimer::singleShot(FirstReportWait, this, [this] {
        if (!actionsAwaitReport_)
            return;
        actionsAwaitReport_ = false;
        actions_->advance(StopByte0, StopByte1);
    });
}

void TwPindle::setKnownPositions(const KnownPositions &positions, const QString &file)
{
    if (positionKeys_)
        positionKeys_->setKnownPositions(positions, file);
}

void TwPindle::setSettingsProblem(const SettingsError &problem)
{
    if (positionKeys_)
        positionKeys_->setSettingsProblem(problem);
}

std::optional<Position> TwPindle::position() const
{
    return positionKeys_ ? positionKeys_->position(Clock::now()) : std::nullopt;
}

bool TwPindle::canDrive() const
{
    return Device && Device->hasAccess() &&
           launcherStateOf(*Device).drivability == Drivability::Drivable;
}

void TwPindle::sendActionCommand(Command c)
{
    // Once the run is told to end, only a stop may go out.
    if (caughtEndingSignal() != 0)
        c = CmdStop;
    Requested = c;
    ShowCommand(c);
    SendCommand(c);
    LastSent = c;
}

std::optional<TravelTimes> TwPindle::measuredTravel() const
{
    return actions_ ? actions_->measuredTravel() : std::nullopt;
}

void TwPindle::endActions()
{
    makeSureAllStopped();
    // exit() rather than quit(): quit() would close the window and run FormClose.
    QCoreApplication::exit(0);
}

void TwPindle::FormClose()
{
    // Nobody will be at the controls: stop the launcher before letting it go.
    if (actions_)
        actions_->halt();
    if (positionKeys_)
        positionKeys_->halt();
    SendCommand(CmdStop);
    makeSureAllStopped();
    if (Device) {
        HidCtrl->destroy(Device);
        Device = nullptr;
    }
}

void TwPindle::HidCtrlArrival(hid::HidDevice *HidDev)
{
    if (!isLauncher(HidDev))
        return;
    // A chain belongs to the launcher it started on: one plugged in later was never homed, and
    // gets nothing from it, not even a claim.
    if (actions_ && actionsStarted_)
        return;
    // A launcher claimed earlier stays claimed; the newest one is driven.
    hid::HidDevice *claimed = HidCtrl->claim(LauncherVendorId, LauncherProductId);
    if (!claimed) {
        // One that another korvanel holds is never claimed; with nothing driven, the light
        // says why nothing is.
        if (!Device)
            showUndrivenLauncher(nullptr);
        return;
    }
    // Should the process end or pause behind the program's back, this launcher stops too. One
    // we may not write to was never moved by us.
    if (!claimed->keepLastResortReport(
            outputReport(CmdStop, claimed->caps().outputReportByteLength)) &&
        claimed->hasAccess() && onProblem)
        onProblem({hid::HidProblem::Kind::NoLastResortStop, claimed->node(), {}, 0, 0, {}});
    // One that cannot be driven does not take over from one that is.
    if (Device && Device != claimed &&
        launcherStateOf(*claimed).drivability != Drivability::Drivable &&
        launcherStateOf(*Device).drivability == Drivability::Drivable)
        return;
    // The launcher left behind would keep its last command for ever: stop it first.
    if (Device && Device != claimed) {
        writeStop(Device);
        if (!makeSureStopped(Device))
            owedStops_.push_back(Device);
    }
    if (Device != claimed && positionKeys_)
        positionKeys_->launcherChanged();
    Device = claimed;
    commandUnwritten_ = false;
    // Lime only for a launcher that takes commands; red, with the reason, for any other.
    showLauncher(launcherStateOf(*Device));
}

void TwPindle::HidCtrlRemoval(hid::HidDevice *HidDev)
{
    if (!isLauncher(HidDev))
        return;
    std::erase(owedStops_, HidDev);
    if (HidDev != Device) {
        // An undriven launcher went away: drop our claim on it, leave the driven one alone.
        if (HidDev->isClaimed())
            HidCtrl->destroy(HidDev);
        if (!Device)
            showUndrivenLauncher(HidDev);
        return;
    }
    HidCtrl->destroy(Device);
    Device = nullptr;
    commandUnwritten_ = false;
    if (positionKeys_)
        positionKeys_->launcherChanged();
    // Where a chain was heading means nothing to another launcher.
    if (actions_ && (actions_->running() || actionsAwaitReport_)) {
        actionsAwaitReport_ = false;
        actions_->halt();
        record_.launcherLostDuringActions = true;
        endActions();
        return;
    }
    // Another launcher still held is driven again, as if it had just come: it gets nothing
    // until the command changes.
    Device = drivableLauncher(nullptr);
    if (Device)
        showLauncher(launcherStateOf(*Device));
    else
        light_->showNoLauncher();
}

void TwPindle::showLauncher(const LauncherState &state)
{
    record_.noteLauncher(state);
    light_->showLauncher(state);
}

hid::HidDevice *TwPindle::drivableLauncher(const hid::HidDevice *gone) const
{
    const std::vector<hid::HidDevice *> devices = HidCtrl->devices();
    for (auto it = devices.rbegin(); it != devices.rend(); ++it) {
        hid::HidDevice *device = *it;
        if (device != gone && device->isClaimed() && device->isPluggedIn() && isLauncher(device) &&
            launcherStateOf(*device).drivability == Drivability::Drivable)
            return device;
    }
    return nullptr;
}

void TwPindle::showUndrivenLauncher(const hid::HidDevice *gone)
{
    for (const hid::HidDevice *device : HidCtrl->devices()) {
        if (device != gone && device->isPluggedIn() && isLauncher(device) &&
            device->opened().status == hid::HidOpenResult::Status::InUse) {
            showLauncher(launcherStateOf(*device));
            return;
        }
    }
    light_->showNoLauncher();
}

void TwPindle::HidCtrlDeviceData(hid::HidDevice *HidDev, std::uint8_t, const std::uint8_t *Data,
                                 std::uint16_t Size)
{
    // Only the driven launcher's end stops count.
    if (HidDev != Device)
        return;
    // A report can be the first thing to run after a pause: the position must not count it.
    notePause();
    if (const auto stops = endStopBytes(Data, Size)) {
        StopByte0 = stops->StopByte0;
        StopByte1 = stops->StopByte1;
        if (positionKeys_)
            positionKeys_->endStopsSeen(Clock::now(), StopByte0, StopByte1);
        if (actions_ && (actions_->running() || actionsAwaitReport_)) {
            actionsAwaitReport_ = false;
            actions_->advance(StopByte0, StopByte1);
        }
    }
}

void TwPindle::FormKeyDown(std::uint16_t key)
{
    const auto selector = selectorForKey(key);
    // While H or 1 to 9 runs, the key table waits; a key that drives cancels it instead.
    if (positionKeys_ && positionKeys_->running()) {
        if (selector && cancelsAction(*selector))
            positionKeys_->cancel();
        return;
    }
    if (selector)
        SetControl(*selector, true);
}

void TwPindle::FormKeyUp(std::uint16_t key)
{
    // The action's command is the one requested: a key let go of must not take from it.
    if (positionKeys_ && positionKeys_->running())
        return;
    if (const auto selector = selectorForKey(key))
        SetControl(*selector, false);
}

void TwPindle::Timer1Timer()
{
    notePause();
    const TimePoint now = Clock::now();
    // Stopped behind our back (Ctrl+Z, then SIGCONT): what was sent last no longer holds, so
    // the command in force goes out again; but not to a run that was told to end while it
    // was stopped, nor past its deadline: those get nothing but their stop.
    if (std::exchange(resendAfterPause_, false) && caughtEndingSignal() == 0 && !(now > Deadline))
        LastSent = CmdStop;
    sentThisTick_ = false;
    controlTick(*this, now,
                {[this](Command c) { ShowCommand(c); }, [this](Command c) { SendCommand(c); },
                 [this] {
                     // The deadline's stop has just been sent.
                     makeSureAllStopped();
                     // exit() rather than quit(): quit() would close the window and run
                     // FormClose.
                     QCoreApplication::exit(0);
                 }});
    retryUnwritten();
    if (positionKeys_)
        positionKeys_->refresh(now);
}

void TwPindle::notePause()
{
    const std::optional<TimePoint> stoppedAt = lastResortStop().takeWritten();
    if (!stoppedAt)
        return;
    const TimePoint now = Clock::now();
    // A running action sends its command again itself; otherwise the tick does.
    resendAfterPause_ =
        !(actions_ && actions_->running()) && !(positionKeys_ && positionKeys_->running());
    if (actions_)
        actions_->paused(*stoppedAt, now);
    if (positionKeys_)
        positionKeys_->paused(*stoppedAt, now);
}

void TwPindle::retryUnwritten()
{
    // Once the run is told to end, only a stop may go out.
    if (commandUnwritten_ && Device && !sentThisTick_ &&
        (LastSent == CmdStop || caughtEndingSignal() == 0))
        SendCommand(LastSent);
    std::erase_if(owedStops_, [this](hid::HidDevice *dev) { return writeStop(dev); });
}

void TwPindle::SetControl(Selector selector, bool on)
{
    korvanel::SetControl(*this, selector, on);
}

void TwPindle::ShowCommand(Command c)
{
    shpUp->setBrushColor(c & CmdUp ? clRed : clWhite);
    shpDown->setBrushColor(c & CmdDown ? clRed : clWhite);
    shpLeft->setBrushColor(c & CmdLeft ? clRed : clWhite);
    shpRight->setBrushColor(c & CmdRight ? clRed : clWhite);
    shpFire->setBrushColor(c & CmdFire ? clRed : clWhite);
}

void TwPindle::SendCommand(Command c)
{
    if (!Device)
        return;
    // The length is asked on every call; whatever it is, the report is written whole.
    const std::vector<std::uint8_t> report = outputReport(c, Device->caps().outputReportByteLength);
    sentThisTick_ = true;
    noteSent(c, Device->write(report.data(), report.size()));
}

void TwPindle::noteSent(Command c, hid::HidWriteResult result)
{
    noteWrite(result);
    // Where the launcher points follows what it took.
    if (result && positionKeys_)
        positionKeys_->commandSent(Clock::now(), c);
}

bool TwPindle::writeStop(hid::HidDevice *dev)
{
    const std::vector<std::uint8_t> report =
        outputReport(CmdStop, dev->caps().outputReportByteLength);
    const hid::HidWriteResult result = dev->write(report.data(), report.size());
    if (dev == Device)
        noteSent(CmdStop, result);
    lastWriteWentOut_ = static_cast<bool>(result);
    return lastWriteWentOut_;
}

void TwPindle::noteWrite(hid::HidWriteResult result)
{
    lastWriteWentOut_ = static_cast<bool>(result);
    // A launcher we may not write to was never moved by us: the light already says why.
    if (!Device->hasAccess() || static_cast<bool>(result) != commandUnwritten_)
        return;
    if (!result) {
        commandUnwritten_ = true;
        light_->showCommandNotTaken(launcherStateOf(*Device), result.error);
        if (onProblem)
            onProblem({hid::HidProblem::Kind::CommandNotWritten, Device->node(), "write",
                       result.error, 0, ""});
        return;
    }
    commandUnwritten_ = false;
    showLauncher(launcherStateOf(*Device));
    if (onProblem)
        onProblem({hid::HidProblem::Kind::CommandsWrittenAgain, Device->node(), "write", 0, 0, {}});
}

void TwPindle::makeSureAllStopped()
{
    if (Device && !makeSureStopped(Device))
        record_.everyStopWritten = false;
    for (hid::HidDevice *dev : owedStops_) {
        if (!writeStop(dev) && !makeSureStopped(dev))
            record_.everyStopWritten = false;
    }
    owedStops_.clear();
}

bool TwPindle::makeSureStopped(hid::HidDevice *dev)
{
    // A launcher we may not write to was never moved by us.
    if (lastWriteWentOut_ || !dev->hasAccess())
        return true;
    // A stalled device may take the stop a moment later. The waits are short and few, so the
    // window stays responsive; what still fails is told.
    for (const std::chrono::milliseconds pause : StopRetryPauses) {
        std::this_thread::sleep_for(pause);
        if (writeStop(dev))
            return true;
    }
    if (onProblem)
        onProblem({hid::HidProblem::Kind::StopNotWritten, dev->node(), "write", 0, 0, {}});
    return false;
}

void TwPindle::releaseAllControls()
{
    for (const Selector selector : AllSelectors)
        SetControl(selector, false);
}

bool TwPindle::event(QEvent *event)
{
    // A key held while another window takes the keyboard would never see its release here;
    // let go of everything so the launcher does not keep moving with nobody at the keys. A
    // scripted run has no key bindings and keeps its controls; a running H or 1 to 9 needs
    // nobody at the keys, and goes on.
    if (event->type() == QEvent::WindowDeactivate && onKeyUp_ &&
        !(positionKeys_ && positionKeys_->running()))
        releaseAllControls();
    return QWidget::event(event);
}

void TwPindle::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat on X11 sends release/press pairs while a key is held; a held key must
    // never look released.
    if (!event->isAutoRepeat() && onKeyDown_) {
        // The keys for known positions come before the key table, which knows none of them.
        const std::optional<PositionKey> positionKey =
            positionKeys_ ? positionKeyForQtKey(event->key()) : std::nullopt;
        if (positionKey)
            positionKeys_->press(*positionKey, canDrive());
        else
            (this->*onKeyDown_)(keyCodeForQtKey(event->key()));
    }
    QWidget::keyPressEvent(event);
}

void TwPindle::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat() && onKeyUp_)
        (this->*onKeyUp_)(keyCodeForQtKey(event->key()));
    QWidget::keyReleaseEvent(event);
}

void TwPindle::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

} // namespace korvanel
