#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <string>

namespace korvanel {

// How often a chain handed to the korvanel on the session bus asks what it is doing.
inline constexpr int RemoteActivityPollMs = 250;

// The status line of a chain handed to the korvanel on the session bus: its Activity, asked for
// every RemoteActivityPollMs while the chain runs there, on this command's standard error as
// the chain's own would be. Nothing is asked when standard error keeps no status line.
class RemoteActivity : public QObject {
    Q_OBJECT

  public:
    explicit RemoteActivity(QDBusConnection bus, QObject *parent = nullptr);

    // The chain's call has gone out: its Activity is shown from the next poll on, so that a
    // call refused at once as Busy never shows another caller's.
    void start();
    // The call has been answered, or the command is told to end: the status line is erased
    // and an answer still on its way is not shown.
    void stop();

  private:
    void ask();
    void show(const std::string &activity);

    QDBusConnection bus_;
    QTimer poll_;
    unsigned generation_ = 0; // a reply to an earlier start() is not shown
    bool asking_ = false;
    std::string shown_;
};

} // namespace korvanel
