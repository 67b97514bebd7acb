#pragma once

#include "ActionRun.h"
#include "ChainEnd.h"
#include "Clock.h"
#include "Command.h"
#include "LauncherState.h"
#include "RunRecord.h"
#include "RunStage.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvanel {

namespace hid {
class HidDevice;
} // namespace hid

// How long a chain of actions waits for the launcher's first report before it starts
// without: the launcher reports every few milliseconds while it is powered.
inline constexpr std::chrono::milliseconds FirstReportWait{250};

class ActionDriver;
class LauncherLink;

// The one owner of a running chain of actions, whichever front asked for it: the command line's
// at the window, H and 1 to 9, another program's at the window or at the service. It drives the
// chain on the link's launcher and keeps everything around it the same for all of them: the
// wait for the first report, a pause behind the program's back and a paused caller's hold, the
// launcher going away, the end of each move kept below the event loop, what the chain is doing,
// and the final stop; then it says how the chain ended, from which the exit status and the
// reply both follow.
class ChainRunner : public QObject {
    Q_OBJECT

  public:
    struct Chain {
        std::vector<PlannedAction> actions;
        RunSettings settings;
        std::vector<Action> given; // as the user or the caller gave it, to word what it does
    };
    using Done = std::function<void(const ChainEnd &)>;

    struct Outlets {
        // A command of the chain went out, as the link let it out: the front shows it.
        std::function<void(Command)> sent;
        // The chain reached --targets.
        std::function<void()> showTargets;
        // The launchers were found stopped behind the program's back (Ctrl+Z, then SIGCONT); a
        // running chain sends its command again itself.
        std::function<void()> paused;
        // What the chain is doing has changed, as StageWatch tells it.
        std::function<void(const StageWatch::Change &)> staged;
        // Another launcher is driven, or none; a running chain has ended by then.
        std::function<void()> launcherChanged;
    };

    // Hears the driven launcher's reports and its changes from here on: the link's
    // drivenChanged and its controller's reports are the runner's.
    ChainRunner(LauncherLink &link, Outlets outlets, QObject *parent = nullptr);
    ~ChainRunner() override;

    // Carries out `chain` on the driven launcher, kept to it until the end; `done` hears once how
    // it ended, with the launcher stopped: at once, before start returns, when none can be
    // driven. `shown` is the launcher the front shows, which says why none can.
    void start(Chain chain, Done done, const std::optional<LauncherState> &shown = std::nullopt);
    // A running chain ends now, stopped by `by`.
    void stop(StoppedBy by);
    // Whoever asked for the running chain is paused: the launcher is stopped and the chain
    // waits, then carries on from where it stopped.
    void hold(bool held);

    // A report from `device`: the driven launcher's is taken, and moves the chain on. True when
    // it was the driven launcher's, with its end stops.
    bool report(hid::HidDevice *device, const std::uint8_t *data, std::uint16_t size);
    // Before anything sends or reckons: a stop written behind the loop's back (the move's end
    // on its own thread, or the last resort's at Ctrl+Z) is what the launcher took.
    void notePause();
    // Whether the stage to tell has changed by `now`; `staged` hears what it is.
    bool lookAtStage(TimePoint now);

    bool running() const { return done_ != nullptr; }
    // What the running chain is doing, as last told (none between chains), and the chain as
    // given; the latter stays until the next chain starts.
    const std::optional<RunStage> &stage() const { return told_; }
    const std::vector<Action> &given() const { return given_; }
    // The travel times a calibration of the latest chain measured.
    std::optional<TravelTimes> measuredTravel() const;

  private:
    void send(Command command);
    void launcherChanged();
    void finish(StoppedBy by);

    LauncherLink &link_;
    Outlets outlets_;
    // Replaced only when the next chain starts, never from within its own end.
    std::unique_ptr<ActionDriver> driver_;
    Done done_;
    RunRecord record_; // the running chain's
    std::vector<Action> given_;
    // The chain waits for the launcher's first report, so that its first command already
    // withholds a direction whose end stop shows; one that reports nothing within
    // FirstReportWait gets it anyway.
    bool awaitReport_ = false;
    bool reported_ = false; // the driven launcher has reported since it was driven
    std::optional<TimePoint> heldSince_;
    StageWatch stageWatch_;
    std::optional<RunStage> told_;
};

} // namespace korvanel
