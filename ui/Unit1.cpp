#include "Unit1.h"

#include "KeyCodes.h"
#include "KeyTable.h"
#include "ScriptedSetup.h"
#include "Tick.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>

using namespace korvanel;

TwPindle *wPindle = nullptr;

namespace {
const QColor clRed(255, 0, 0);
const QColor clWhite(255, 255, 255);
} // namespace

TwPindle::TwPindle(std::vector<std::string> args, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_args(std::move(args))
{
    setupUi(this);
    setFixedSize(size());

    Timer1 = new QTimer(this);
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TwPindle::Timer1Timer);
    Timer1->start();

    FormCreate();
}

TwPindle::~TwPindle() = default;

void TwPindle::FormCreate()
{
    const TimePoint now = Clock::now();
    ResetForNewWindow(*this, now);
    m_scripted = ApplyScriptedSetup(*this, m_args, now);
    if (m_scripted) {
        m_onKeyDown = nullptr;
        m_onKeyUp = nullptr;
    }
}

void TwPindle::FormClose() {}

void TwPindle::FormKeyDown(std::uint16_t key)
{
    if (const auto selector = SelectorForKey(key))
        SetControl(*selector, true);
}

void TwPindle::FormKeyUp(std::uint16_t key)
{
    if (const auto selector = SelectorForKey(key))
        SetControl(*selector, false);
}

void TwPindle::Timer1Timer()
{
    ControlTick(*this, Clock::now(),
                {[this](Command c) { ShowCommand(c); }, [this](Command c) { SendCommand(c); },
                 // exit() rather than quit(): quit() would close the window and run FormClose.
                 [] { QCoreApplication::exit(0); }});
}

void TwPindle::SetControl(std::uint8_t selector, bool on)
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

void TwPindle::SendCommand(Command) {}

void TwPindle::releaseAllControls()
{
    for (std::uint8_t selector = SelUp; selector <= SelSlow; ++selector)
        SetControl(selector, false);
}

bool TwPindle::event(QEvent *event)
{
    // A key held while another window takes the keyboard would never see its release here;
    // let go of everything so the launcher does not keep moving with nobody at the keys.
    if (event->type() == QEvent::WindowDeactivate && m_onKeyUp)
        releaseAllControls();
    return QWidget::event(event);
}

void TwPindle::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat on X11 sends release/press pairs while a key is held; a held key must
    // never look released.
    if (!event->isAutoRepeat() && m_onKeyDown)
        (this->*m_onKeyDown)(KeyCodeForQtKey(event->key()));
    QWidget::keyPressEvent(event);
}

void TwPindle::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat() && m_onKeyUp)
        (this->*m_onKeyUp)(KeyCodeForQtKey(event->key()));
    QWidget::keyReleaseEvent(event);
}

void TwPindle::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}
