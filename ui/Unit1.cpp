#include "Unit1.h"

#include "HidController.h"
#include "KeyCodes.h"
#include "KeyTable.h"
#include "LastResortStop.h"
#include "Launcher.h"
#include "ScriptedSetup.h"
#include "Tick.h"
#include "WindowManagerHints.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

#include <thread>

namespace korvanel {

TwPindle *wPindle = nullptr;

namespace {
const QColor clRed(255, 0, 0);
const QColor clWhite(255, 255, 255);

bool isLauncher(const hid::HidDevice *dev)
{
    return dev->vendorId() == LauncherVendorId && dev->productId() == LauncherProductId;
}
} // namespace

TwPindle::TwPindle(std::vector<std::string> args, std::unique_ptr<hid::HidOs> hidOs,
                   QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      args_(std::move(args))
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
}

TwPindle::~TwPindle()
{
    // The timer goes first, so no tick can reach a launcher that is being released.
    delete Timer1;
    delete HidCtrl;
}

void TwPindle::FormCreate()
{
    const TimePoint now = Clock::now();
    resetForNewWindow(*this, now);
    if (applyScriptedSetup(*this, args_, now)) {
        // The words decide a scripted run: no key may change the controls.
        onKeyDown_ = nullptr;
        onKeyUp_ = nullptr;
    }
}

void TwPindle::FormClose()
{
    // Nobody will be at the controls: stop the launcher before letting it go.
    if (Device) {
        SendCommand(CmdStop);
        makeSureStopped(Device);
        HidCtrl->destroy(Device);
        Device = nullptr;
    }
}

void TwPindle::HidCtrlArrival(hid::HidDevice *HidDev)
{
    if (!isLauncher(HidDev))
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
    // Should the process end or pause behind the program's back, this launcher stops too.
    claimed->keepLastResortReport(outputReport(CmdStop, claimed->caps().outputReportByteLength));
    // The launcher left behind would keep its last command for ever: stop it first.
    if (Device && Device != claimed) {
        writeStop(Device);
        makeSureStopped(Device);
    }
    Device = claimed;
    Device->setOnDeviceData(HidCtrl->onDeviceData);
    // Lime only for a launcher that takes commands; red, with the reason, for any other.
    light_->showLauncher(launcherStateOf(*Device));
}

void TwPindle::HidCtrlRemoval(hid::HidDevice *HidDev)
{
    if (!isLauncher(HidDev))
        return;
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
    light_->showNoLauncher();
}

void TwPindle::showUndrivenLauncher(const hid::HidDevice *gone)
{
    for (const hid::HidDevice *device : HidCtrl->devices()) {
        if (device != gone && device->isPluggedIn() && isLauncher(device) &&
            device->openStatus() == hid::HidOpenResult::Status::InUse) {
            light_->showLauncher(launcherStateOf(*device));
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
    if (const auto stops = endStopBytes(Data, Size)) {
        StopByte0 = stops->StopByte0;
        StopByte1 = stops->StopByte1;
    }
}

void TwPindle::FormKeyDown(std::uint16_t key)
{
    if (const auto selector = selectorForKey(key))
        SetControl(*selector, true);
}

void TwPindle::FormKeyUp(std::uint16_t key)
{
    if (const auto selector = selectorForKey(key))
        SetControl(*selector, false);
}

void TwPindle::Timer1Timer()
{
    // Stopped behind our back (Ctrl+Z, then SIGCONT): what was sent last no longer holds, so
    // the command in force goes out again.
    if (lastResortStop().takeWritten())
        LastSent = CmdStop;
    controlTick(*this, Clock::now(),
                {[this](Command c) { ShowCommand(c); }, [this](Command c) { SendCommand(c); },
                 [this] {
                     // The deadline's stop has just been sent.
                     if (Device)
                         makeSureStopped(Device);
                     // exit() rather than quit(): quit() would close the window and run
                     // FormClose.
                     QCoreApplication::exit(0);
                 }});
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
    // Only a stop is looked at again (makeSureStopped); another command is written anew at
    // its next change.
    lastWriteWentOut_ = Device->write(report.data(), report.size());
}

bool TwPindle::writeStop(hid::HidDevice *dev)
{
    const std::vector<std::uint8_t> report =
        outputReport(CmdStop, dev->caps().outputReportByteLength);
    lastWriteWentOut_ = dev->write(report.data(), report.size());
    return lastWriteWentOut_;
}

void TwPindle::makeSureStopped(hid::HidDevice *dev)
{
    // A launcher we may not write to was never moved by us.
    if (lastWriteWentOut_ || !dev->hasAccess())
        return;
    // A stalled device may take the stop a moment later. The waits are short and few, so the
    // window stays responsive; what still fails is told.
    for (const std::chrono::milliseconds pause : StopRetryPauses) {
        std::this_thread::sleep_for(pause);
        if (writeStop(dev))
            return;
    }
    if (onProblem)
        onProblem({hid::HidProblem::Kind::StopNotWritten, dev->node(), "write", 0, 0});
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
    // scripted run has no key bindings and keeps its controls.
    if (event->type() == QEvent::WindowDeactivate && onKeyUp_)
        releaseAllControls();
    return QWidget::event(event);
}

void TwPindle::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat on X11 sends release/press pairs while a key is held; a held key must
    // never look released.
    if (!event->isAutoRepeat() && onKeyDown_)
        (this->*onKeyDown_)(keyCodeForQtKey(event->key()));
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
