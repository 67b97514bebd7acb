#pragma once

#include "ActionRun.h"
#include "ChainEnd.h"
#include "Clock.h"
#include "Command.h"
#include "KnownPositions.h"
#include "LauncherFacts.h"
#include "LauncherState.h"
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

class ChainRunner;
class StatusLight;

// The keys for known positions of an interactive run (H, 1 to 9, S, Esc), and where the
// launcher points, as the light says it, read from the launcher's facts. H and 1 to 9 run as
// chains of one action on the runner, as a chain of the command line does; however such an
// action ends, the program goes on and the keys drive again.
class PositionKeys {
  public:
    struct Outlets {
        std::function<void()> takeControls; // an action starts: the keys let go of everything
        std::function<void(const std::string &)> say; // a line for the terminal
    };

    // `light` shows the notes and the position; `window` is the parent of the dialog of S;
    // `facts` are the driven launcher's, and reckon by the settings given here; `runner`
    // carries out the keys' actions and other programs' chains.
    PositionKeys(StatusLight &light, QWidget &window, LauncherFacts &facts, ChainRunner &runner,
                 Outlets outlets);
    ~PositionKeys();

    // The settings: what `file` holds, or why it cannot be read. Until either is given there
    // are no targets, no travel times and nowhere to save.
    void setKnownPositions(const KnownPositions &positions, const QString &file);
    void setSettingsProblem(const SettingsError &problem);

    // The light's position as of `now`; it changes only when the whole degrees do: after a
    // report, another launcher, each tick.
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
    // launcher stopped; at once when none can be driven, `shown` (the light's) saying why. A
    // key at the desk stops it; then the key does what it does.
    void runRemote(std::vector<PlannedAction> actions, RunSettings settings,
                   std::vector<Action> given, std::function<void(const ChainEnd &)> done,
                   const std::optional<LauncherState> &shown);
    bool remoteRunning() const { return running() && remote_; }
    // The window is closing: the dialog of S closes.
    void halt();

    std::optional<Position> position(TimePoint now) const { return facts_.position(now); }

  private:
    // An action of a key has ended: a failure says why, on the light and the terminal.
    void ended(const ChainEnd &end, char key);
    // Another program's chain has ended: 1 to 9 follow the settings file, which may hold new
    // travel times now.
    void remoteEnded();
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
    ChainRunner &runner_;
    bool remote_ = false; // the running chain is another program's
    QPointer<QInputDialog> dialog_;
    bool halted_ = false;
};

} // namespace korvanel
