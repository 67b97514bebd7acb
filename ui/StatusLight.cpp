#include "StatusLight.h"

#include "HidDevice.h"
#include "PrintableText.h"
#include "Shape.h"

#include <QLoggingCategory>

#include <system_error>

namespace korvanel {

namespace {

// Off unless asked for (QT_LOGGING_RULES="korvanel.light.debug=true"): each change of the
// light with its texts, for watching the light where no screen reader or mouse is at hand.
Q_LOGGING_CATEGORY(lightLog, "korvanel.light", QtInfoMsg)

const QColor LightRed(255, 0, 0);
const QColor LightLime(0, 255, 0);

QString errorText(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

QString holderText(const LauncherState &state)
{
    if (state.holderPid <= 0)
        return QStringLiteral("another program");
    QString text = QStringLiteral("process %1").arg(state.holderPid);
    if (!state.holderName.empty())
        text += QStringLiteral(" (%1)").arg(QString::fromStdString(printable(state.holderName)));
    return text;
}

QString whyText(const LauncherState &state)
{
    const QString node = QString::fromStdString(printable(state.node));
    switch (state.drivability) {
    case Drivability::Drivable:
        return QStringLiteral("Launcher ready at %1.").arg(node);
    case Drivability::NoAccess:
        return QStringLiteral("Launcher at %1, but you may not open it for reading and writing "
                              "(%2).\nInstall korvanel's udev rule, 70-korvanel.rules, then "
                              "unplug the launcher and plug it in again.\n"
                              "korvanel --list in a terminal says more.")
            .arg(node, errorText(state.error ? state.error : EACCES));
    case Drivability::InUse:
        return QStringLiteral("Launcher at %1 is in use by %2.\nClose that program to drive the "
                              "launcher from here.")
            .arg(node, holderText(state));
    case Drivability::NoOutputReport:
        return QStringLiteral("The device at %1 has the launcher's IDs but no output report, "
                              "so it cannot take commands.")
            .arg(node);
    case Drivability::Failed:
        break;
    }
    QString text = QStringLiteral("Launcher at %1 cannot be opened").arg(node);
    if (state.error != 0)
        text += QStringLiteral(" (%1)").arg(errorText(state.error));
    return text + QLatin1Char('.');
}

} // namespace

StatusLight::StatusLight(Shape *light) : light_(light)
{
    showNoLauncher();
}

void StatusLight::showNoLauncher()
{
    show(false, QStringLiteral("Launcher: none"),
         QStringLiteral("No launcher to drive.\nkorvanel takes one as soon as it is plugged in."));
}

void StatusLight::showLauncher(const LauncherState &state)
{
    const bool drivable = state.drivability == Drivability::Drivable;
    show(drivable,
         drivable ? QStringLiteral("Launcher: ready") : QStringLiteral("Launcher: cannot drive"),
         whyText(state));
}

void StatusLight::showCommandNotTaken(const LauncherState &state, int error)
{
    show(false, QStringLiteral("Launcher: not answering"),
         QStringLiteral("The launcher at %1 did not take the last command (%2), so it may still "
                        "be moving.\nkorvanel tries again at each tick.")
             .arg(QString::fromStdString(printable(state.node)), errorText(error)));
}

void StatusLight::show(bool lit, QString name, QString text)
{
    lit_ = lit;
    name_ = std::move(name);
    text_ = std::move(text);
    light_->setBrushColor(lit_ ? LightLime : LightRed);
    light_->setToolTip(text_);
    light_->setAccessibleName(name_);
    light_->setAccessibleDescription(text_);
    // Read back from the widget: what a user pointing at the light is shown.
    qCDebug(lightLog).noquote() << (lit_ ? "lime" : "red") << light_->accessibleName() << "--"
                                << QString(light_->toolTip()).replace(QLatin1Char('\n'), ' ');
}

LauncherState launcherStateOf(const hid::HidDevice &device)
{
    LauncherState state;
    state.node = device.node();
    state.holderPid = device.holderPid();
    // A device that cannot take a command is no launcher to drive, whoever may open it.
    if (!takesCommands(device.caps().outputReportByteLength)) {
        state.drivability = Drivability::NoOutputReport;
        return state;
    }
    switch (device.openStatus()) {
    case hid::HidOpenResult::Status::Opened:
        state.drivability = Drivability::Drivable;
        break;
    case hid::HidOpenResult::Status::NoAccess:
        state.drivability = Drivability::NoAccess;
        break;
    case hid::HidOpenResult::Status::InUse:
        state.drivability = Drivability::InUse;
        break;
    case hid::HidOpenResult::Status::Failed:
        state.drivability = Drivability::Failed;
        break;
    }
    return state;
}

} // namespace korvanel
