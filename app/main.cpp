#include "ArgumentCheck.h"
#include "ErrorBox.h"
#include "ExitStatus.h"
#include "LauncherHidOs.h"
#include "RunWindow.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// True when the environment names a display or a Qt platform: Qt is then left to its choice.
bool displayOrPlatformNamed()
{
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

bool isHeadlessPlatform()
{
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> args = korvanel::programArguments(argc, argv);
    const auto error = korvanel::CheckArguments(args);
    if (error)
        std::fprintf(stderr, "%s\n", error->c_str());

    // Scripted runs must work over SSH and from cron, where there is no display at all.
    if (!displayOrPlatformNamed()) {
        if (error)
            return korvanel::ExitArgumentError;
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    if (error) {
        // A box nobody can see would wait for ever.
        if (!isHeadlessPlatform())
            korvanel::showArgumentError(QString::fromStdString(*error));
        return korvanel::ExitArgumentError;
    }

    return korvanel::runWindow(args, korvanel::launcherHidOs());
}
