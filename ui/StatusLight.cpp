#include "StatusLight.h"

#include "Colours.h"
#include "LauncherWords.h"
#include "Shape.h"

#include <QLoggingCategory>

namespace korvanel {

namespace {

// Off unless asked for (QT_LOGGING_RULES="korvanel.light.debug=true"): each change of the
// light with its texts, for watching the light where no screen reader or mouse is at hand.
Q_LOGGING_CATEGORY(lightLog, "korvanel.light", QtInfoMsg)

} // namespace

StatusLight::StatusLight(Shape *light) : light_(light)
{
    showNoLauncher();
}

void StatusLight::showNoLauncher()
{
    launcher_.reset();
    show(false, noLauncherLightWords());
}

void StatusLight::showLauncher(const LauncherState &state)
{
    launcher_ = state;
    const bool drivable = state.drivability == Drivability::Drivable;
    show(drivable, lightWords(servedState(state, keeper_)));
}

void StatusLight::showCommandNotTaken(const LauncherState &state, int error)
{
    launcher_.reset();
    show(false, commandNotTakenLightWords(state, error));
}

void StatusLight::keptByService(std::optional<int> pid)
{
    keeper_.reset();
    if (pid)
        keeper_ = BusServer{*pid, BusFront::Service};
    if (launcher_)
        showLauncher(*launcher_);
}

void StatusLight::showActivity(const std::string &activity)
{
    if (activity == activity_)
        return;
    activity_ = activity;
    update();
}

void StatusLight::showNote(const std::string &note)
{
    if (note == note_)
        return;
    note_ = note;
    update();
}

void StatusLight::showBus(const std::string &bus)
{
    if (bus == bus_)
        return;
    bus_ = bus;
    update();
}

void StatusLight::showPosition(const std::string &position)
{
    if (position == position_)
        return;
    position_ = position;
    update();
}

void StatusLight::show(bool lit, const LightWords &words)
{
    lit_ = lit;
    name_ = QString::fromStdString(words.name);
    stateText_ = words.text;
    update();
}

void StatusLight::update()
{
    std::string text = stateText_;
    for (const std::string *line : {&activity_, &note_, &bus_, &position_}) {
        if (!line->empty())
            text += "\n" + *line;
    }
    text_ = QString::fromStdString(text);
    light_->setBrushColor(lit_ ? clLime : clRed);
    light_->setToolTip(text_);
    light_->setAccessibleName(name_);
    light_->setAccessibleDescription(text_);
    // Read back from the widget: what a user pointing at the light is shown.
    qCDebug(lightLog).noquote() << (lit_ ? "lime" : "red") << light_->accessibleName() << "--"
                                << QString(light_->toolTip()).replace(QLatin1Char('\n'), ' ');
}

} // namespace korvanel
