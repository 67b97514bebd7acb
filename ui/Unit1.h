#pragma once

#include "Command.h"
#include "ControlState.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace korvanel::hid {
class HidController;
class HidDevice;
class HidOs;
} // namespace korvanel::hid

// The program's one window: five indicators, the status light, the 50 ms control tick.
class TwPindle : public QWidget, public korvanel::ControlState, private Ui::TwPindle {
    Q_OBJECT

  public:
    // `args` are the accepted command-line arguments; none means an interactive run.
    // `hidOs` is what the launcher link finds devices through.
    TwPindle(std::vector<std::string> args, std::unique_ptr<korvanel::hid::HidOs> hidOs,
             QWidget *parent = nullptr);
    ~TwPindle() override;

    // Event handlers, public so a test can raise an event exactly as the window would.
    void FormCreate();
    void FormClose();
    void FormKeyDown(std::uint16_t key);
    void FormKeyUp(std::uint16_t key);
    void Timer1Timer();
    void HidCtrlArrival(korvanel::hid::HidDevice *HidDev);
    void HidCtrlRemoval(korvanel::hid::HidDevice *HidDev);
    void HidCtrlDeviceData(korvanel::hid::HidDevice *HidDev, std::uint8_t ReportID,
                           const std::uint8_t *Data, std::uint16_t Size);

    korvanel::hid::HidController *HidCtrl = nullptr;
    // The driven launcher, or none.
    korvanel::hid::HidDevice *Device = nullptr;

    bool isScripted() const { return m_scripted; }

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void SetControl(std::uint8_t selector, bool on);
    void ShowCommand(korvanel::Command c);
    void SendCommand(korvanel::Command c);
    void releaseAllControls();

    QTimer *Timer1 = nullptr;

    // Key handler bindings; a scripted run unbinds both.
    void (TwPindle::*m_onKeyDown)(std::uint16_t) = &TwPindle::FormKeyDown;
    void (TwPindle::*m_onKeyUp)(std::uint16_t) = &TwPindle::FormKeyUp;

    std::vector<std::string> m_args;
    bool m_scripted = false;
};

extern TwPindle *wPindle;
