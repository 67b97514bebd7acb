#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace korvanel {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the GUI thread, so the program can
// stop the launcher before it ends. The handler only records the first of them
// (caughtEndingSignal) and writes one byte to a pipe; after stopCatching() it ends the
// process at once, stops first. Making a catcher forgets what an earlier one caught.
class SignalCatcher : public QObject {
    Q_OBJECT

  public:
    explicit SignalCatcher(std::initializer_list<int> which, QObject *parent = nullptr);
    ~SignalCatcher() override;

  signals:
    void caught(int signalNumber);

  private:
    void drain();

    QSocketNotifier *notifier_ = nullptr;
};

} // namespace korvanel
