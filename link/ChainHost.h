#pragma once

#include "ActionRun.h"
#include "ChainEnd.h"
#include "HidOs.h"
#include "PluggedLaunchers.h"
#include "RunRecord.h"
#include "ShownLauncher.h"

#include <QObject>
#include <QTimer>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvanel {

// How long a launcher taken back is looked at again while it is still in use, and how often.
inline constexpr std::chrono::milliseconds TakeBackPatience{2000};
inline constexpr unsigned TakeBackLookEvery = 2; // ticks

class ChainRunner;
class LauncherLink;

// Drives the launcher with no window: claims it as the window does (hot-plug included), has
// the runner carry out one chain of actions at a time for whoever asks, and keeps the safety
// duties of the window's tick (a command that did not go out is tried again; after a pause only
// a stop goes out until the chain has learnt of it). Between chains the launcher is stopped.
// It can lend the launchers to another korvanel and take them back.
class ChainHost : public QObject {
    Q_OBJECT

  public:
    using Done = std::function<void(const ChainEnd &)>;
    // What the launchers are found through, made anew each time they are taken back.
    using MakeHidOs = std::function<std::unique_ptr<hid::HidOs>()>;

    explicit ChainHost(MakeHidOs makeHidOs, QObject *parent = nullptr);
    ~ChainHost() override;

    // Carries out `actions` on the driven launcher, which `done` hears once, when the chain has
    // ended and the launcher is stopped. With no launcher to drive it ends at once. `given` is
    // the chain as given, for given().
    void start(std::vector<PlannedAction> actions, RunSettings settings, Done done,
               std::vector<Action> given = {});
    // A stop goes out now; a running chain ends, stopped by `by`.
    void stop(StoppedBy by);
    bool running() const;
    // What the running chain is doing, as last told (see StageWatch), and the chain as given,
    // to word it; none between chains. onShownChanged hears when it has changed.
    const std::optional<RunStage> &stage() const;
    const std::vector<Action> &given() const;
    // Whoever asked for the running chain is paused: the launcher is stopped and the chain
    // waits, then carries on from where it stopped, as after Ctrl+Z.
    void hold(bool held);

    const ShownLauncher &shown() const { return shown_; }
    std::optional<Position> position() const;
    // The launchers the host has.
    std::vector<PluggedLauncher> launchers() const;
    // What shown() or position() says may have changed: called at most once a tick. The
    // window's TwPindle::onShownChanged is the same event, ActionService::shownChanged its
    // one listener.
    std::function<void()> onShownChanged;
    hid::ProblemHandler onProblem;

    // At the end: every launcher stopped and let go. False when a stop never went out: that
    // launcher may still be moving.
    bool release();

    // Another korvanel drives from now on: a running chain ends, stopped by `by`, every
    // launcher is stopped and let go, and none is looked at until takeBack(), so that no
    // descriptor of a node stays open here. False when a stop never went out.
    bool lend(StoppedBy by);
    // The launchers are looked for and claimed anew, as at the start, and the one driven gets a
    // stop at the next tick. One still held by the korvanel that gave it back (its process ends
    // a moment after it leaves the bus) is looked at again for TakeBackPatience.
    void takeBack();
    bool lent() const { return !link_; }

  private:
    void makeLink();
    void tick();
    void show(ShownLauncher shown);

    MakeHidOs makeHidOs_;
    std::unique_ptr<LauncherLink> link_;
    std::unique_ptr<ChainRunner> runner_;
    // Until when a launcher found in use is looked at again, after takeBack().
    std::optional<TimePoint> lookAgainUntil_;
    unsigned ticksSinceLook_ = 0;
    std::optional<hid::HidProblem> heldBack_; // the latest in-use problem while looking again
    bool stopOwed_ = false;                   // to the launcher taken back, once it can be driven
    QTimer tick_;
    ShownLauncher shown_;
    bool shownChanged_ = false;
    std::optional<Position> lastPosition_;
    bool released_ = false;
    bool everyStopWritten_ = true; // over the whole run
};

} // namespace korvanel
