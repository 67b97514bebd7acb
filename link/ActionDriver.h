#pragma once

#include "ActionRun.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace korvanel {

// Carries out a chain of actions on the GUI thread: wakes the run at the times it asks for, on
// a precise timer of its own (the 50 ms tick would cost an aim up to a tick of travel), and
// hands it every report of the launcher, which the run reads from the launcher's facts.
class ActionDriver : public QObject {
    Q_OBJECT

  public:
    struct Outlets {
        std::function<void(Command)> send;     // a new command, to go out at once
        std::function<void()> showTargets;     // the chain reached --targets
        std::function<void(const Step &)> end; // finished or failed, the stop already sent
        // Called before each step, to learn of a pause in time for it: it calls paused()
        // when the process was stopped behind the run's back.
        std::function<void()> beforeAdvance;
        // After each command that went out, and whenever it changes: the time by which the
        // command must stop whether the run is woken or not (Step::stopBy), none for none.
        std::function<void(std::optional<TimePoint>)> stopBy;
    };

    ActionDriver(ActionRun run, Outlets outlets, QObject *parent = nullptr);

    // Starts the run on what the facts know now.
    void start();
    // A report of the launcher has come; the facts hold it.
    void report();
    // The launcher was stopped at `stoppedAt` and stood still until `now` (Ctrl+Z, then
    // SIGCONT): the run carries on from where it was, and its command goes out again.
    void paused(TimePoint stoppedAt, TimePoint now);
    // Nothing more goes out: the window is closing, or the launcher went away.
    void halt();
    // Held still for a while (whoever asked for the run is paused): nothing goes out and no
    // step is taken until resume(), which carries on as paused() does from `stoppedAt`.
    void suspend();
    void resume(TimePoint stoppedAt, TimePoint now);

    bool running() const { return started_ && !ended_; }
    // What the run is doing now: none before it starts, once it has ended and while it is held
    // still (the launcher is stopped then, whatever the stage was).
    std::optional<RunStage> stage() const;
    std::optional<TravelTimes> measuredTravel() const { return run_.measuredTravel(); }

  private:
    void wake();
    // One step of the run, by `next` (ActionRun::report or ActionRun::wake).
    void go(Step (ActionRun::*next)(TimePoint));

    ActionRun run_;
    Outlets outlets_;
    QTimer timer_;
    bool started_ = false;
    bool ended_ = false;
    bool suspended_ = false;
    Command sent_ = CmdStop;          // what the run asked for last
    std::optional<TimePoint> stopBy_; // what outlets_.stopBy was told last
};

} // namespace korvanel
