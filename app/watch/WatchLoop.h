#pragma once

#include "CiClient.h"
#include "CiRequests.h"
#include "PollSchedule.h"
#include "WatchAim.h"
#include "WatchEngine.h"
#include "WatchWords.h"

#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>
#include <optional>

namespace korvanel {

// The watch from poll to poll: asks the CI for its runs, one request at a time, reads what
// changed, finds who is blamed (a follow-up request where the runs do not say it), and hands
// each failure's shots on. Ends only when the CI refuses it for good.
class WatchLoop : public QObject {
  public:
    struct Hooks {
        std::function<void(const std::string &line)> say; // a line of a change, for stdout
        std::function<void(std::vector<Shot> shots)> shoot;
        std::function<void(int status)> end; // the CI refused the watch: ExitCiRefused
        // The status line, when the next poll is: a new wait is a new stage.
        std::function<void(const std::string &text, bool newStage)> status;
    };
    WatchLoop(CiTarget target, WatchRules rules, std::chrono::seconds interval, Hooks hooks,
              QObject *parent = nullptr);

    // The first poll, at once.
    void start();

  private:
    // A failure whose people are still being found.
    struct PendingBlame {
        WatchChange change;
        std::vector<Author> authors;
    };
    void poll();
    void answered(const CiReply &reply);
    void failed(const PollEnd &end, const PollFault &fault);
    void took(const std::vector<CiRun> &runs);
    void blameNext();
    void aim(const PendingBlame &blame);
    void scheduleNext();
    void wait(std::chrono::seconds wait);
    void showWait(bool newStage);

    CiTarget target_;
    WatchRules rules_;
    std::string place_;
    Hooks hooks_;
    CiClient client_;
    WatchEngine engine_;
    PollSchedule schedule_;
    ShotLedger ledger_;
    QTimer next_;
    QTimer countdown_;
    QByteArray etag_;
    std::deque<PendingBlame> blames_;
    std::chrono::seconds wait_{0};
};

} // namespace korvanel
