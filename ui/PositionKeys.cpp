#include "PositionKeys.h"

#include "ChainRunner.h"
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
                           ChainRunner &runner, Outlets outlets)
    : light_(light), window_(window), outlets_(std::move(outlets)), facts_(facts), runner_(runner)
{
    facts_.reckonBy(Clock::now(), positions_.span, std::nullopt);
    light_.showPosition(positionText(std::nullopt));
}

PositionKeys::~PositionKeys()
{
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
    const char name = key.kind == Kind::Home ? 'H' : static_cast<char>('1' + key.target);
    const Action given = key.kind == Kind::Home
                             ? Action{Home{}}
                             : Action{AimAtTarget{positions_.targets[key.target].name}};
    remote_ = false;
    outlets_.takeControls();
    runner_.start({{*action}, runSettings(), {given}},
                  [this, name](const ChainEnd &end) { ended(end, name); });
}

bool PositionKeys::running() const
{
    return runner_.running();
}

void PositionKeys::cancel(StoppedBy by)
{
    runner_.stop(by);
}

void PositionKeys::halt()
{
    halted_ = true;
    if (dialog_)
        dialog_->reject();
}

void PositionKeys::runRemote(std::vector<PlannedAction> actions, RunSettings settings,
                             std::vector<Action> given, std::function<void(const ChainEnd &)> done,
                             const std::optional<LauncherState> &shown)
{
    remote_ = true;
    outlets_.takeControls();
    light_.showNote({});
    runner_.start(
        {std::move(actions), settings, std::move(given)},
        [this, done = std::move(done)](const ChainEnd &end) {
            remote_ = false;
            refresh(Clock::now());
            done(end);
            remoteEnded();
        },
        shown);
}

void PositionKeys::ended(const ChainEnd &end, char key)
{
    refresh(Clock::now());
    if (end.record.actionFault)
        tell(keyActionFailedText(key, runFaultReason(*end.record.actionFault)));
}

void PositionKeys::remoteEnded()
{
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
