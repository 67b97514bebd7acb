#include "RunWindow.h"

#include "DetectableAutoRepeat.h"
#include "HidOs.h"
#include "LastResortHandlers.h"
#include "Messages.h"
#include "SignalCatcher.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>

namespace korvanel {

int runWindow(const std::vector<std::string> &args, std::unique_ptr<hid::HidOs> hidOs,
              int *endingSignalOut)
{
    useDetectableAutoRepeat();
    int endingSignal = 0;
    int status = 0;
    {
        TwPindle window(args, std::move(hidOs));
        window.onProblem = [](const hid::HidProblem &problem) {
            sayOnStderr(problemText(problem));
        };
        wPindle = &window;
        // A terminal closed, a session ended, Ctrl+C: end as a closed window does, which stops
        // the launcher first. Closing an already closed window changes nothing.
        SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
        QObject::connect(&signalCatcher, &SignalCatcher::caught, &window,
                         [&window, &endingSignal](int signalNumber) {
                             if (endingSignal == 0)
                                 endingSignal = signalNumber;
                             window.close();
                         });
        // Qt itself calls exit() when the display goes away; this exit handler then stops the
        // launchers. Registered late, so it runs before those registered earlier.
        installLastResortExitHandler();
        window.show();
        status = QApplication::exec();
        wPindle = nullptr;
    }
    if (endingSignalOut)
        *endingSignalOut = endingSignal;
    return status;
}

} // namespace korvanel
