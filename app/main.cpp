#include "ArgumentCheck.h"
#include "ErrorBox.h"
#include "SignalCatcher.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

bool HasDisplay()
{
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

bool IsHeadlessPlatform()
{
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> args = korvanel::ProgramArguments(argc, argv);
    const auto error = korvanel::CheckArguments(args);
    if (error)
        std::fprintf(stderr, "%s\n", error->c_str());

    // Scripted runs must work over SSH and from cron, where there is no display at all.
    const bool hasDisplay = HasDisplay();
    if (!hasDisplay) {
        if (error)
            return korvanel::ArgumentErrorExitCode;
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

    QApplication app(argc, argv);
    if (error) {
        // A box nobody can see would wait for ever.
        if (!IsHeadlessPlatform())
            ShowArgumentError(QString::fromStdString(*error));
        return korvanel::ArgumentErrorExitCode;
    }

    TwPindle window(args);
    wPindle = &window;
    // A terminal closed, a session ended, Ctrl+C: end as a closed window does, which stops
    // the launcher first. Closing an already closed window changes nothing.
    SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalCatcher, &SignalCatcher::caught, &window, &QWidget::close);
    window.show();
    app.exec();
    wPindle = nullptr;
    return 0;
}
