#include "PositionKeys.h"

#include "ActionDriver.h"
#include "LauncherWords.h"
#include "Messages.h"
#include "SettingsFile.h"
#include "SettingsWords.h"
#include "StatusLight.h"

#include <QInputDialog>
#include <QWidget>

#include <variant>

namespace korvanel {

PositionKeys::PositionKeys(StatusLight &light, QWidget &window, LauncherFacts &facts,
                           Outlets outlets)
    : light_(light), window_(window), outlets_(std::move(outlets)), facts_(facts)
{
    facts_.reckonBy(Clock::now(), positions_.span, std::nullopt);
    light_.showPosition(positionText(std::nullopt));
}

PositionKeys::~PositionKeys()
{
    action_.reset();
    light_.showNote({});
    light_.showPosition({});
}

void PositionKeys::setKnownPositions(const KnownPositions &positions, const QString &file)
{
    // Degrees of another span would point elsewhere: the position is found again.
    facts_.reckonBy(Clock::now(), positions.span, positions.travel);
    positions_ = positions;
    file_ = file;
    problem_.reset();
    refresh(Clock::now());
}

void PositionKeys::setSettingsProblem(const SettingsError &problem)
{
    setKnownPositions({}, {});
    problem_ = settingsErrorText(problem);
}

void PositionKeys::reportSeen(TimePoint now)
{
    if (running())
        action_->report();
    refresh(now);
}

void PositionKeys::paused(TimePoint stoppedAt, TimePoint now)
{
    if (running())
        action_->paused(stoppedAt, now);
}

void PositionKeys::launcherChanged()
{
    // Where a chain was heading means nothing to another launcher.
    cancel(StoppedBy::Nobody);
    refresh(Clock::now());
}

void PositionKeys::refresh(TimePoint now)
{
    // The light compares the text: the same whole degrees change nothing.
    light_.showPosition(positionText(facts_.position(now)));
}

void PositionKeys::press(PositionKey key, bool canDrive)
{
    using Kind = PositionKey::Kind;
    if (key.kind == Kind::Cancel) {
        cancel();
        return;
    }
    // The person at the desk wins over another program, and the key then does what it does.
    if (remoteRunning())
        cancel();
    if (running())
        return;
    light_.showNote({});
    if (key.kind == Kind::Save) {
        save();
        return;
    }
    if (key.kind == Kind::Aim && problem_) {
        tell(targetsUnusableText(*problem_));
        return;
    }
    const std::optional<PlannedAction> action = keyAction(key, positions_);
    if (!action)
        return; // a number with no target
    if (std::holds_alternative<AimAt>(*action) && !believableTravel(positions_.travel)) {
        tell(aimNeedsCalibrationText());
        return;
    }
    // As the arrows do nothing without a launcher to drive.
    if (!canDrive)
        return;
    const Action given = key.kind == Kind::Home
                             ? Action{Home{}}
                             : Action{AimAtTarget{positions_.targets[key.target].name}};
    start({*action}, runSettings(), {given},
          key.kind == Kind::Home ? 'H' : static_cast<char>('1' + key.target));
}

bool PositionKeys::running() const
{
    return action_ && action_->running();
}

std::optional<RunStage> PositionKeys::stage() const
{
    return running() ? action_->stage() : std::nullopt;
}

void PositionKeys::cancel(StoppedBy by)
{
    if (!running())
        return;
    action_->halt();
    outlets_.send(CmdStop);
    if (outlets_.ended)
        outlets_.ended();
    if (remoteDone_) {
        ChainEnd end;
        end.record.launcherDriven = true;
        end.record.launcherLostDuringActions = by == StoppedBy::Nobody;
        end.stoppedBy = by;
        remoteEnded(std::move(end));
    }
}

void PositionKeys::halt()
{
    // Another program's chain hears of it once the stop has gone out.
    if (remoteRunning())
        cancel(StoppedBy::Ending);
    halted_ = true;
    if (action_)
        action_->halt();
    if (dialog_)
        dialog_->reject();
}

void PositionKeys::runRemote(std::vector<PlannedAction> actions, RunSettings settings,
                             std::vector<Action> given, std::function<void(const ChainEnd &)> done)
{
    remoteDone_ = std::move(done);
    facts_.reckonBy(Clock::now(), settings.span, settings.travel);
    start(std::move(actions), settings, std::move(given), 0);
}

void PositionKeys::start(std::vector<PlannedAction> actions, RunSettings settings,
                         std::vector<Action> given, char key)
{
    actionKey_ = key;
    given_ = std::move(given);
    outlets_.takeControls();
    light_.showNote({});
    // The driver of an action that ended is replaced only here, never from within its own end.
    action_ = std::make_unique<ActionDriver>(
        ActionRun(std::move(actions), settings, facts_),
        ActionDriver::Outlets{outlets_.send,
                              {},
                              [this](const Step &step) { ended(step); },
                              outlets_.beforeAdvance,
                              outlets_.stopBy});
    action_->start();
}

void PositionKeys::ended(const Step &step)
{
    refresh(Clock::now());
    if (outlets_.ended)
        outlets_.ended();
    if (remoteDone_) {
        ChainEnd end;
        end.record.launcherDriven = true;
        end.record.actionFault = step.fault;
        end.record.actionsDone = !step.fault.has_value();
        end.measured = action_->measuredTravel();
        remoteEnded(std::move(end));
        return;
    }
    if (step.fault)
        tell(keyActionFailedText(actionKey_, runFaultReason(*step.fault)));
}

void PositionKeys::holdRemote(bool held)
{
    if (!remoteRunning() || held == heldSince_.has_value())
        return;
    const TimePoint now = Clock::now();
    if (held) {
        action_->suspend();
        outlets_.send(CmdStop);
        heldSince_ = now;
        return;
    }
    const TimePoint stoppedAt = *std::exchange(heldSince_, std::nullopt);
    facts_.paused(stoppedAt, now);
    action_->resume(stoppedAt, now);
}

void PositionKeys::remoteEnded(ChainEnd end)
{
    heldSince_.reset();
    const auto done = std::exchange(remoteDone_, nullptr);
    done(end);
    if (!file_.isEmpty() && !problem_) {
        const auto read = readKnownPositions(file_);
        if (const auto *positions = std::get_if<KnownPositions>(&read))
            setKnownPositions(*positions, file_);
    }
}

void PositionKeys::save()
{
    if (problem_) {
        tell(targetsUnusableText(*problem_));
        return;
    }
    if (file_.isEmpty())
        return;
    if (!facts_.position(Clock::now())) {
        tell(saveNeedsPositionText());
        return;
    }
    QInputDialog dialog(&window_);
    dialog.setWindowTitle(window_.windowTitle());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(QString::fromStdString(targetNamePromptText()));
    dialog_ = &dialog;
    const bool named = dialog.exec() == QDialog::Accepted;
    dialog_.clear();
    if (!named || halted_)
        return;
    // The launcher may have gone away, or turned, while the dialog was open.
    const std::optional<Position> at = facts_.position(Clock::now());
    if (!at) {
        tell(saveNeedsPositionText());
        return;
    }
    const Position saved = savedPosition(*at, positions_.span);
    const NamedTarget target{dialog.textValue().toStdString(), saved.pan, saved.tilt};
    if (const std::optional<SettingsError> error = saveTarget(file_, target)) {
        tell(targetNotSavedText(settingsErrorText(*error)));
        return;
    }
    // A new target comes last in the file, a saved one keeps its place: 1 to 9 follow the
    // file as it is now.
    const auto read = readKnownPositions(file_);
    if (const auto *error = std::get_if<SettingsError>(&read)) {
        tell(targetSavedUnreadText(target, settingsErrorText(*error)));
        return;
    }
    setKnownPositions(std::get<KnownPositions>(read), file_);
    tell(targetSavedText(target));
}

void PositionKeys::tell(const std::string &phrase)
{
    light_.showNote(noteSentence(phrase));
    if (outlets_.say)
        outlets_.say(programLine(phrase));
}

RunSettings PositionKeys::runSettings() const
{
    return {positions_.span, believableTravel(positions_.travel), positions_.shot};
}

} // namespace korvanel
