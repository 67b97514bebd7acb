#include "RunWindow.h"

#include "DetectableAutoRepeat.h"
#include "HidOs.h"
#include "SignalCatcher.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>

namespace korvanel {

int RunWindow(const std::vector<std::string> &args, std::unique_ptr<hid::HidOs> hidOs)
{
    UseDetectableAutoRepeat();
    TwPindle window(args, std::move(hidOs));
    wPindle = &window;
    // A terminal closed, a session ended, Ctrl+C: end as a closed window does, which stops
    // the launcher first. Closing an already closed window changes nothing.
    SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalCatcher, &SignalCatcher::caught, &window, &QWidget::close);
    window.show();
    QApplication::exec();
    wPindle = nullptr;
    return 0;
}

} // namespace korvanel
