#pragma once

#include "ActionRun.h"
#include "ChainEnd.h"
#include "Clock.h"
#include "Command.h"
#include "KnownPositions.h"
#include "LauncherFacts.h"
#include "PositionKey.h"
#include "SettingsError.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QInputDialog;
class QWidget;

namespace korvanel {

class ActionDriver;
class StatusLight;

// The keys for known positions of an interactive run (H, 1 to 9, S, Esc), and where the
// launcher points, as the light says it, read from the launcher's facts. H and 1 to 9 run as
// chains of one action on an ActionDriver, which sends through the window as a chain of the
// command line does; however such an action ends, the program goes on and the keys drive
// again.
class PositionKeys {
  public:
    struct Outlets {
        std::function<void()> takeControls; // an action starts: the keys let go of everything
        std::function<void(Command)> send;  // an action's command, to go out at once
        std::function<void(const std::string &)> say; // a line for the terminal
        std::function<void()> beforeAdvance;          // an action's, see ActionDriver
        std::function<void()> ended; // an action has ended or was stopped, the stop sent
        std::function<void(std::optional<TimePoint>)> stopBy; // an action's, see ActionDriver
    };

    // `light` shows the notes and the position; `window` is the parent of the dialog of S;
    // `facts` are the driven launcher's, and reckon by the settings given here.
    PositionKeys(StatusLight &light, QWidget &window, LauncherFacts &facts, Outlets outlets);
    ~PositionKeys();

    // The settings: what `file` holds, or why it cannot be read. Until either is given there
    // are no targets, no travel times and nowhere to save.
    void setKnownPositions(const KnownPositions &positions, const QString &file);
    void setSettingsProblem(const SettingsError &problem);

    // A report of the driven launcher has come; the facts hold it.
    void reportSeen(TimePoint now);
    // The launcher was stopped at `stoppedAt` behind the program's back and stood still
    // until `now`; a running action carries on from where it was.
    void paused(TimePoint stoppedAt, TimePoint now);
    // Another launcher is driven, or none: where the last one pointed says nothing of it. A
    // running action stops.
    void launcherChanged();
    // The light's position as of `now`; it changes only when the whole degrees do.
    void refresh(TimePoint now);

    // A key pressed; `canDrive` tells whether the driven launcher takes commands.
    void press(PositionKey key, bool canDrive);
    // H or 1 to 9 runs, or another program's chain: the key table's keys wait, and any that
    // drives cancels it.
    bool running() const;
    // Esc, or a key that drives: the running action stops, and the launcher with it. Another
    // program's chain learns who stopped it.
    void cancel(StoppedBy by = StoppedBy::Desk);

    // Another program's chain, carried out as H is; `done` hears once how it ended, with the
    // launcher stopped. A key at the desk stops it; then the key does what it does.
    void runRemote(std::vector<PlannedAction> actions, RunSettings settings,
                   std::vector<Action> given, std::function<void(const ChainEnd &)> done);
    bool remoteRunning() const { return running() && remoteDone_ != nullptr; }
    // The program that asked for the running chain is paused: the launcher is stopped and the
    // chain waits, then carries on from where it stopped.
    void holdRemote(bool held);
    // The window is closing: nothing more goes out, and the dialog of S closes.
    void halt();

    std::optional<Position> position(TimePoint now) const { return facts_.position(now); }
    // What the running action is doing, and the chain as given (H as --home, a number as
    // --aim NAME), to word it.
    std::optional<RunStage> stage() const;
    const std::vector<Action> &given() const { return given_; }

  private:
    void start(std::vector<PlannedAction> actions, RunSettings settings, std::vector<Action> given,
               char key);
    void ended(const Step &step);
    // Another program's chain has ended: it hears how, and 1 to 9 follow the settings file,
    // which may hold new travel times now.
    void remoteEnded(ChainEnd end);
    void save();
    // What a key has to say: on the light until the next key, and on the terminal.
    void tell(const std::string &phrase);
    RunSettings runSettings() const;

    StatusLight &light_;
    QWidget &window_;
    Outlets outlets_;
    KnownPositions positions_;
    QString file_;                       // empty: nowhere to save
    std::optional<std::string> problem_; // why the settings file cannot be read
    LauncherFacts &facts_;
    std::unique_ptr<ActionDriver> action_;
    char actionKey_ = 0;
    std::vector<Action> given_;                        // the running action's chain, as given
    std::function<void(const ChainEnd &)> remoteDone_; // the running chain is another program's
    std::optional<TimePoint> heldSince_;
    QPointer<QInputDialog> dialog_;
    bool halted_ = false;
};

} // namespace korvanel
