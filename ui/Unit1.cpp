#include "Unit1.h"

#include "Colours.h"
#include "Ending.h"
#include "HidController.h"
#include "KeyCodes.h"
#include "KeyTable.h"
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

#include <utility>

namespace korvanel {

TwPindle::TwPindle(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      // The link's controller queues its first scan now, so it runs before the first tick.
      link_(std::make_unique<LauncherLink>(std::move(hidOs))), HidCtrl(link_->controller()),
      Device(link_->driven()), run_(std::move(run))
{
    setupUi(this);
    setFixedSize(size());
    // A title bar with the caption only, but the window must still close and minimise
    // under every window manager; Qt's flags cannot say both.
    allowMoveMinimiseClose(*this);
    light_ = std::make_unique<StatusLight>(shpHere);

    ChainRunner::Outlets chainOutlets;
    chainOutlets.sent = [this](Command c) { actionCommandSent(c); };
    chainOutlets.showTargets = [this] {
        if (onShowTargets)
            onShowTargets();
    };
    // A running chain sends its command again itself; otherwise the tick does.
    chainOutlets.paused = [this] { resendAfterPause_ = !runner_->running(); };
    chainOutlets.staged = [this](const StageWatch::Change &change) { showActivity(change); };
    chainOutlets.launcherChanged = [this] {
        if (positionKeys_)
            positionKeys_->refresh(Clock::now());
    };
    runner_ = std::make_unique<ChainRunner>(*link_, std::move(chainOutlets));

    LauncherLink::Events &events = link_->events;
    events.shown = [this](const LauncherState &state) { showLauncher(state); };
    events.noLauncher = [this] {
        shown_.reset();
        light_->showNoLauncher();
    };
    events.notTaken = [this](const LauncherState &state, int error) {
        light_->showCommandNotTaken(state, error);
    };
    events.problem = [this](const hid::HidProblem &problem) {
        if (onProblem)
            onProblem(problem);
    };
    HidCtrl->onArrival = [this](hid::HidDevice *dev) { HidCtrlArrival(dev); };
    HidCtrl->onRemoval = [this](hid::HidDevice *dev) { HidCtrlRemoval(dev); };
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
        outlets.say = [this](const std::string &line) {
            if (onKeyLine)
                onKeyLine(line);
        };
        positionKeys_ = std::make_unique<PositionKeys>(*light_, *this, link_->facts(), *runner_,
                                                       std::move(outlets));
    }
}

TwPindle::~TwPindle()
{
    // The timers go first, so nothing can reach a launcher that is being released.
    positionKeys_.reset();
    runner_.reset();
    delete Timer1;
    link_.reset();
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

void TwPindle::carryOut(std::vector<PlannedAction> actions, RunSettings settings,
                        std::vector<Action> given)
{
    // The chain decides every command: no key may change them.
    onKeyDown_ = nullptr;
    onKeyUp_ = nullptr;
    positionKeys_.reset();
    chain_ = ChainRunner::Chain{std::move(actions), settings, std::move(given)};
}

void TwPindle::startActions()
{
    if (!chain_)
        return;
    runner_->start(
        *std::exchange(chain_, std::nullopt), [this](const ChainEnd &end) { endActions(end); },
        shown_);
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

void TwPindle::actionCommandSent(Command c)
{
    // The indicators and the tick show and keep what the link let out.
    Requested = c;
    ShowCommand(c);
    LastSent = c;
}

std::optional<TravelTimes> TwPindle::measuredTravel() const
{
    return runner_->measuredTravel();
}

void TwPindle::endActions(const ChainEnd &end)
{
    // The run's record keeps what it met before the chain; what the chain met is the chain's.
    const RunRecord before = record_;
    record_ = end.record;
    record_.everyStopWritten = before.everyStopWritten && end.record.everyStopWritten;
    // exit() rather than quit(): quit() would close the window and run FormClose.
    QCoreApplication::exit(0);
}

void TwPindle::FormClose()
{
    // Nobody will be at the controls: stop the launcher before letting it go. A running chain
    // ends with its stop, and whoever asked for it hears once it has gone out.
    if (positionKeys_)
        positionKeys_->halt();
    if (runner_->running())
        runner_->stop(StoppedBy::Ending);
    else
        SendCommand(CmdStop);
    if (!link_->release())
        record_.everyStopWritten = false;
    tellActivity(Clock::now());
}

void TwPindle::HidCtrlArrival(hid::HidDevice *HidDev)
{
    link_->arrival(HidDev);
}

void TwPindle::HidCtrlRemoval(hid::HidDevice *HidDev)
{
    // A chain on it ends as the link tells the runner. Another launcher still held is driven
    // again, as if it had just come: it gets nothing until the command changes.
    if (link_->removal(HidDev))
        link_->driveNext();
}

void TwPindle::showLauncher(const LauncherState &state)
{
    record_.noteLauncher(state);
    shown_ = state;
    light_->showLauncher(state);
}

void TwPindle::HidCtrlDeviceData(hid::HidDevice *HidDev, std::uint8_t, const std::uint8_t *Data,
                                 std::uint16_t Size)
{
    // Only the driven launcher's end stops count; the runner moves a chain on with them.
    if (runner_->report(HidDev, Data, Size) && positionKeys_)
        positionKeys_->refresh(Clock::now());
}

void TwPindle::FormKeyDown(std::uint16_t key)
{
    const auto selector = selectorForKey(key);
    // While H or 1 to 9 runs, the key table waits; a key that drives cancels it instead.
    // Another program's chain is cancelled too, and the key then drives: the desk wins.
    if (positionKeys_ && positionKeys_->running()) {
        const bool remote = positionKeys_->remoteRunning();
        if (selector && cancelsAction(*selector))
            positionKeys_->cancel();
        if (!remote || positionKeys_->running())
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
    link_->beginTick();
    controlTick(*this, StopByte0(), StopByte1(), now,
                {[this](Command c) { ShowCommand(c); }, [this](Command c) { SendCommand(c); },
                 [this] {
                     // The deadline's stop has just been sent.
                     makeSureAllStopped();
                     // exit() rather than quit(): quit() would close the window and run
                     // FormClose.
                     QCoreApplication::exit(0);
                 }});
    link_->retry();
    if (positionKeys_)
        positionKeys_->refresh(now);
    tellActivity(now);
    if (onShownChanged)
        onShownChanged();
}

void TwPindle::notePause()
{
    runner_->notePause();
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
    link_->send(c);
    // A scripted run's end is kept below the event loop too: the tick stops it by then.
    if (run_ && c != CmdStop)
        link_->stopBy(Deadline + TickInterval);
}

void TwPindle::makeSureAllStopped()
{
    if (!link_->makeSureAllStopped())
        record_.everyStopWritten = false;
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
            positionKeys_->press(*positionKey, link_->canDrive());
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
