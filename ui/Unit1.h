#pragma once

#include "Command.h"
#include "ControlState.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QTimer;

// The program's one window: five indicators, the status light, the 50 ms control tick.
class TwPindle : public QWidget, public korvanel::ControlState, private Ui::TwPindle {
    Q_OBJECT

  public:
    // `args` are the accepted command-line arguments; none means an interactive run.
    explicit TwPindle(std::vector<std::string> args, QWidget *parent = nullptr);
    ~TwPindle() override;

    // Event handlers, public so a test can raise an event exactly as the window would.
    void FormCreate();
    void FormClose();
    void FormKeyDown(std::uint16_t key);
    void FormKeyUp(std::uint16_t key);
    void Timer1Timer();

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
