#include "RunWindow.h"

#include "DetectableAutoRepeat.h"
#include "HidOs.h"
#include "Messages.h"
#include "SignalCatcher.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>

namespace korvanel {

int runWindow(const std::vector<std::string> &args, std::unique_ptr<hid::HidOs> hidOs)
{
    useDetectableAutoRepeat();
    TwPindle window(args, std::move(hidOs));
    window.onProblem = [](const hid::HidProblem &problem) { sayOnStderr(problemText(problem)); };
    wPindle = &window;
    // A terminal closed, a session ended, Ctrl+C: end as a closed window does, which stops
    // the launcher first. Closing an already closed window changes nothing.
    SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalCatcher, &SignalCatcher::caught, &window, &QWidget::close);
    window.show();
    const int status = QApplication::exec();
    wPindle = nullptr;
    return status;
}

} // namespace korvanel
