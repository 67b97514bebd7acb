#pragma once

#include "Ending.h"

#include <QObject>

#include <initializer_list>
#include <optional>

class QSocketNotifier;

namespace korvanel {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the GUI thread, so the program can
// stop the launcher before it ends. The handler only records the first of them
// (caughtEndingSignal) and writes one byte to a pipe; after stopCatching() it ends the
// process at once, stops first. Making a catcher forgets what an earlier one caught. What
// could not be set up is kept for the maker to say: this folder words nothing.
class SignalCatcher : public QObject {
    Q_OBJECT

  public:
    explicit SignalCatcher(std::initializer_list<int> which, QObject *parent = nullptr);
    ~SignalCatcher() override;

    // The errno of the pipe that could not be made, 0 when it was; without it nothing is caught.
    int pipeError() const { return pipeError_; }
    // The first handler that could not be installed, if any; the others are still tried.
    const std::optional<EndingSetupFailure> &handlerFailure() const { return handlerFailure_; }

  signals:
    void caught(int signalNumber);

  private:
    void drain();

    QSocketNotifier *notifier_ = nullptr;
    int pipeError_ = 0;
    std::optional<EndingSetupFailure> handlerFailure_;
};

} // namespace korvanel
