#pragma once

#include "ActionRun.h"
#include "ChainEnd.h"
#include "ChainRunner.h"
#include "Command.h"
#include "ControlState.h"
#include "HidOs.h"
#include "Invocation.h"
#include "KnownPositions.h"
#include "LauncherLink.h"
#include "PluggedLaunchers.h"
#include "RunRecord.h"
#include "SettingsError.h"
#include "StatusLight.h"
#include "ui_Unit1.h"

#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace korvanel {

namespace hid {
class HidController;
class HidDevice;
class HidOs;
} // namespace hid

class PositionKeys;

// The program's one window: five indicators, the status light, the 50 ms control tick. What
// reaches the launcher goes through the link, which owns it; the window's handlers are the
// front the link's events and the keys come to.
class TwPindle : public QWidget, public ControlState, private Ui::TwPindle {
    Q_OBJECT

  public:
    // `run` is the scripted run to carry out; none means an interactive run. `hidOs` is what
    // the launcher link finds devices through.
    TwPindle(std::optional<ScriptedRun> run, std::unique_ptr<hid::HidOs> hidOs,
             QWidget *parent = nullptr);
    ~TwPindle() override;

    // Event handlers, public so a test can raise an event exactly as the window would.
    void FormCreate();
    void FormClose();
    void FormKeyDown(std::uint16_t key);
    void FormKeyUp(std::uint16_t key);
    void Timer1Timer();
    void HidCtrlArrival(hid::HidDevice *HidDev);
    void HidCtrlRemoval(hid::HidDevice *HidDev);
    void HidCtrlDeviceData(hid::HidDevice *HidDev, std::uint8_t ReportID, const std::uint8_t *Data,
                           std::uint16_t Size);

  private:
    // Declared before the names below that refer to what it owns; the runner drives through
    // the link, so it goes first.
    std::unique_ptr<LauncherLink> link_;
    std::unique_ptr<ChainRunner> runner_;

  public:
    hid::HidController *const HidCtrl;
    // Hears what the HID system has to tell the user; the program words and prints it.
    hid::ProblemHandler onProblem;
    // The driven launcher, or none, as the link has it.
    hid::HidDevice *const &Device;
    // Its latest end stops, as the link has them; those of a launcher that went stay.
    std::uint8_t StopByte0() const { return link_->facts().StopByte0(); }
    std::uint8_t StopByte1() const { return link_->facts().StopByte1(); }

    // Carries out `actions` instead of taking keys, once startActions() is called. Each command
    // goes out the moment the chain asks for it; the tick keeps only its safety duties.
    // `given` is the chain as the user gave it, to say what it is doing in its words.
    void carryOut(std::vector<PlannedAction> actions, RunSettings settings,
                  std::vector<Action> given = {});
    // Starts the chain on the driven launcher; with none to drive, the run ends at once.
    void startActions();
    // The chain reached --targets.
    std::function<void()> onShowTargets;
    // The travel times a calibration of the chain measured.
    std::optional<TravelTimes> measuredTravel() const;

    // The settings of an interactive run, for H, 1 to 9 and S: what `file` holds, or why it
    // cannot be read (H still homes; 1 to 9 and S say why they cannot).
    void setKnownPositions(const KnownPositions &positions, const QString &file);
    void setSettingsProblem(const SettingsError &problem);
    // What those keys have to say, as lines for the terminal; the light says it too.
    std::function<void(const std::string &)> onKeyLine;
    // Where the launcher points, as the interactive run reckons it.
    std::optional<Position> position() const;

    // Another program's chain, in an interactive run: carried out as H is, with the
    // indicators showing the command in force, until a key at the desk stops it. `done` hears
    // once how it ended, the launcher stopped; at once when no launcher can be driven. `given`
    // is the chain as the other program gave it.
    void runRemote(std::vector<PlannedAction> actions, RunSettings settings,
                   std::function<void(const ChainEnd &)> done, std::vector<Action> given = {});
    // A stop goes out now, and whatever action runs ends, stopped by `by`.
    void stopRemote(StoppedBy by);
    // The program that asked for the running chain is paused, or goes on again.
    void holdRemote(bool held);
    // The session bus went away: the light says other programs are served no more.
    void showBusGone();
    // Another korvanel has let go of the launchers it held: they are looked at anew.
    void lookAgain();
    // The korvanel --service (its process) that would not lend its launcher, or none once it
    // has: the light says who holds it and how to take it.
    void showKeptByService(std::optional<int> pid);
    // H, 1 to 9 or another program's chain runs.
    bool actionRunning() const;
    // The light's short words for the launcher.
    std::string launcherWords() const;
    // The launchers the window has, for another program's chain.
    std::vector<PluggedLauncher> launchers() const;
    // Each tick: what the light and the position show may have changed.
    std::function<void()> onShownChanged;
    // What the running chain, H, 1 to 9 or another program's chain is doing (ActivityWords),
    // as the light's tooltip says it; empty when no action runs.
    std::string activity() const;
    // The activity has changed: the new words (empty once no action runs) and whether it is
    // a new stage rather than the same one later. After the stop, when an action ends.
    std::function<void(const std::string &, bool)> onActivity;

    // What the run has met so far: launchers seen and driven, stops that never went out.
    const RunRecord &runRecord() const { return record_; }

  protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void SetControl(Selector selector, bool on);
    void ShowCommand(Command c);
    void SendCommand(Command c);
    // A command of a chain or of a key's action went out: the tick sees it as the one
    // requested, so it leaves it alone; after a pause the chain sends it again (notePause).
    void actionCommandSent(Command c);
    // After a pause (Ctrl+Z, then SIGCONT) the last-resort stop has stopped the launchers: the
    // runner and the position learn when, and the command in force goes out again, from a
    // running chain or else from the tick. Called before anything that sends or reckons.
    void notePause();
    // At the end of a timed run: the driven launcher and any left behind are stopped, or the
    // run says they may not be. A chain's final stop is the runner's.
    void makeSureAllStopped();
    void releaseAllControls();
    // Records a launcher the window takes in, and shows it on the light.
    void showLauncher(const LauncherState &state);

    QTimer *Timer1 = nullptr;
    std::unique_ptr<StatusLight> light_;
    // H, 1 to 9, S and Esc, and where the launcher points: an interactive run only.
    std::unique_ptr<PositionKeys> positionKeys_;

    // Key handler bindings; a scripted run unbinds both.
    void (TwPindle::*onKeyDown_)(std::uint16_t) = &TwPindle::FormKeyDown;
    void (TwPindle::*onKeyUp_)(std::uint16_t) = &TwPindle::FormKeyUp;

    // The command line's chain has ended (or never began): the run's result is in the record.
    void endActions(const ChainEnd &end);
    // Tells the light and onActivity what the running action is doing, when StageWatch says.
    void tellActivity(TimePoint now);
    void showActivity(const StageWatch::Change &change);

    std::optional<ScriptedRun> run_;
    std::optional<ChainRunner::Chain> chain_; // the command line's, until it starts
    std::string activity_;
    bool resendAfterPause_ = false; // notePause() found the launchers stopped; the tick resends
    RunRecord record_;
    std::optional<LauncherState> shown_; // the launcher the light shows, if any
};

} // namespace korvanel
