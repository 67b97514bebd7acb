#pragma once

#include "Clock.h"
#include "Command.h"
#include "DeadlineStop.h"
#include "HidOs.h"
#include "KnownPositions.h"
#include "Launcher.h"
#include "LauncherFacts.h"
#include "LauncherState.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvanel {

namespace hid {
class HidController;
class HidDevice;
} // namespace hid

// Waits before each further try of a stop that did not go out: 70 ms at most in all.
inline constexpr std::chrono::milliseconds StopRetryPauses[] = {
    std::chrono::milliseconds(10), std::chrono::milliseconds(20), std::chrono::milliseconds(40)};

// The one owner of the launcher korvanel drives. It decides which launcher is driven as they
// come and go, owes a stop to one it leaves behind until that goes out, keeps each claimed
// launcher's stop ready for the last resort, and is the only way a command reaches a
// launcher: whether the driven one can take commands is answered here alone, once the process
// is told to end only a stop goes out, and a command that did not go out is tried again.
// Qt Core only: the window and a program without one drive the launcher through it alike.
class LauncherLink : public QObject {
    Q_OBJECT

  public:
    // What the link has to tell its front; every one runs on the GUI thread.
    struct Events {
        // The launcher to show: the driven one, or for lack of it one held elsewhere.
        std::function<void(const LauncherState &)> shown;
        std::function<void()> noLauncher;
        // The driven launcher did not take the command in force (errno `error`).
        std::function<void(const LauncherState &, int error)> notTaken;
        // Another launcher is driven, or none: what the last one did says nothing of it.
        std::function<void()> drivenChanged;
        // A report of the driven launcher has come; the facts hold it.
        std::function<void()> reported;
        hid::ProblemHandler problem;
    };

    explicit LauncherLink(std::unique_ptr<hid::HidOs> hidOs, QObject *parent = nullptr);
    ~LauncherLink() override;

    Events events;

    hid::HidController *controller() const { return controller_; }
    // The driven launcher, or none.
    hid::HidDevice *const &driven() const { return driven_; }
    // Whether the driven launcher takes commands: the one answer every write and the light
    // go by.
    bool canDrive() const;

    // A device came: a launcher is claimed, and the newest one that can be driven is driven,
    // unless the link keeps to the one it drives.
    void arrival(hid::HidDevice *device);
    // A device went. True when it was the driven launcher: then none is driven until
    // driveNext().
    bool removal(hid::HidDevice *device);
    // Drives the newest claimed launcher that can be driven, as if it had just come: it gets
    // nothing until the command changes.
    void driveNext();
    // Launchers another process held when they were looked at are looked at anew, as nothing
    // tells when a process lets a node go: each one now free is claimed as if it had just come.
    void lookAgain();
    // While kept, launchers that come are left alone: a chain of actions keeps to the one it
    // started on.
    void keepToDriven(bool keep = true) { keepToDriven_ = keep; }
    // What the driven launcher last reported and took, and where it points: the one record
    // of it, which whatever drives reads.
    LauncherFacts &facts() { return facts_; }
    const LauncherFacts &facts() const { return facts_; }
    // A report from `device`: the facts take the driven launcher's, and its end stops are
    // returned; none for any other device's.
    std::optional<EndStops> report(hid::HidDevice *device, const std::uint8_t *data,
                                   std::uint16_t size);

    // The only write path: `command` to the driven launcher, when it takes commands; a stop
    // instead once the process is told to end. It lets go of the end kept by stopBy().
    void send(Command command);
    // The command in force must have stopped by `at`, whether whoever sent it is woken in time
    // or not (DeadlineStop); none lets go of that end.
    void stopBy(std::optional<TimePoint> at);
    // A stop that DeadlineStop wrote is what the launcher took: the facts and the command in
    // force follow it. Before anything reads the facts; send() and report() do it themselves.
    void catchUp();
    // What send() makes of `command`: a stop once the process is told to end.
    static Command outgoing(Command command);
    // The command last asked for, which is in force once it has gone out.
    Command inForce() const { return inForce_; }
    // A tick begins: retry() then tries again only what no write since has replaced.
    void beginTick() { sentThisTick_ = false; }
    // The command the driven launcher did not take, and the stops launchers left behind did
    // not take, are tried again.
    void retry();
    // At the end: the driven launcher and any left behind get their stop, tried again for a
    // moment while it fails. False when one never went out: that launcher may still be moving.
    bool makeSureAllStopped();
    // Nobody will drive any more: the stops, then the driven launcher is let go. False as for
    // makeSureAllStopped().
    bool release();

  private:
    void showLauncher(const LauncherState &state);
    // With no launcher driven: one held elsewhere (other than `gone`) is shown, or none.
    void showUndriven(const hid::HidDevice *gone);
    hid::HidDevice *drivableLauncher() const;
    bool writeStop(hid::HidDevice *device);
    // A stop to `device`, tried again a few times while it fails.
    bool stopFirmly(hid::HidDevice *device);
    void noteResult(hid::HidWriteResult result);

    hid::HidController *controller_ = nullptr;
    hid::HidDevice *driven_ = nullptr;
    LauncherFacts facts_{DefaultSpan, std::nullopt};
    // Launchers left behind for another whose stop has not gone out yet.
    std::vector<hid::HidDevice *> owedStops_;
    Command inForce_ = CmdStop;
    bool notTaken_ = false;      // the driven launcher did not take inForce_
    bool sentThisTick_ = false;  // a write went to the driven launcher during this tick
    bool drivenWritten_ = false; // a write went to the driven launcher since it was driven
    bool keepToDriven_ = false;
    DeadlineStop deadlineStop_;
};

} // namespace korvanel
