#pragma once

#include "WatchAim.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <string>

class QDBusMessage;

namespace korvanel {

// The watch's shots, taken through the korvanel that serves the session bus as any other
// program takes them: Aim at the target, then Fire. One call at a time, each transition's
// shots in turn. A service that answers Busy is asked again until it takes the shot: the
// transition waits its turn, once. NoLauncher drops the rest of that transition; any other
// refusal drops that one shot. Every shot not taken is said.
class WatchShots : public QObject {
  public:
    using Say = std::function<void(const std::string &line)>;
    WatchShots(QDBusConnection bus, Say say, QObject *parent = nullptr);

    // The shots of one transition, after those already waiting.
    void add(std::vector<Shot> shots);
    bool idle() const { return queue_.empty() && !inFlight_; }

  private:
    enum class Step { Aim, Fire };
    void send();
    void answered(const QDBusMessage &reply);

    QDBusConnection bus_;
    Say say_;
    std::deque<std::vector<Shot>> queue_; // the front transition's first shot is under way
    Step step_ = Step::Aim;
    bool inFlight_ = false;
    QTimer again_;
};

} // namespace korvanel
