#include "RunWatch.h"

#include "BusNames.h"
#include "Dispatch.h"
#include "Ending.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "SafetyNetLines.h"
#include "SessionBus.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "SignalCatcher.h"
#include "StderrLines.h"
#include "StdoutText.h"
#include "WatchLoop.h"
#include "WatchSettingsFile.h"
#include "WatchShots.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

namespace korvanel {

namespace {

// How long a service the watch starts has to take its name, and to end when told to.
constexpr int ServiceStartMs = 5000;
constexpr int ServiceEndMs = 5000;

// The settings and the token, checked before anything is sent; the line at fault otherwise.
std::variant<CiTarget, SettingsError> readTarget(const WatchCi &watch, WatchSettings &settings)
{
    const auto read = readWatchSettingsFile(QProcessEnvironment::systemEnvironment(), watch.source);
    if (const auto *error = std::get_if<SettingsError>(&read))
        return *error;
    const WatchSettingsFile &file = std::get<WatchSettingsFile>(read);
    settings = file.settings;
    CiTarget target{*settings.source, apiBase(settings), settings.branch, settings.workflow, {}};
    const std::string tokenPath = tokenFilePath(settings, pathBytes(file.file).toStdString());
    if (!tokenPath.empty()) {
        auto token = readTokenFile(tokenPath);
        if (const auto *error = std::get_if<SettingsError>(&token))
            return *error;
        target.token = std::move(std::get<std::string>(token));
    }
    return target;
}

// korvanel itself, for the service the watch starts: beside this program in the build tree,
// else in the bin folder of the prefix it was installed in, else in the one it was built for.
QString korvanelProgram()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path dir = self.parent_path();
        for (const std::filesystem::path &path :
             {dir / "korvanel",
              (dir / ".." / KORVANEL_LIBEXEC_TO_BIN / "korvanel").lexically_normal()})
            if (::access(path.c_str(), X_OK) == 0)
                return QString::fromStdString(path.string());
    }
    return QStringLiteral(KORVANEL_BIN_DIR "/korvanel");
}

// Where nobody serves korvanel's name and the bus cannot start it (a build tree, no
// activation file), the watch starts `korvanel --service` itself, ended when the watch ends.
class OwnService {
  public:
    ~OwnService() { end(); }

    void startIfNeeded(QDBusConnection &bus, const std::optional<std::string> &device, bool debug)
    {
        QDBusConnectionInterface *daemon = bus.interface();
        if (!daemon || daemon->isServiceRegistered(QString::fromLatin1(BusName)).value())
            return;
        const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
        if (activatable.isValid() && activatable.value().contains(QString::fromLatin1(BusName)))
            return;
        // --debug goes on to it: the watch itself drives nothing to log.
        QStringList args;
        if (debug)
            args << QString::fromLatin1(DebugOption.data(), DebugOption.size());
        args << QStringLiteral("--service");
        if (device)
            args << QStringLiteral("--device") << QString::fromStdString(*device);
        process_ = std::make_unique<QProcess>();
        process_->setProgram(korvanelProgram());
        process_->setArguments(args);
        process_->setProcessChannelMode(QProcess::ForwardedChannels);
        process_->setInputChannelMode(QProcess::ForwardedInputChannel);
        process_->start();
        if (!process_->waitForStarted(ServiceStartMs)) {
            sayOnStderr(programLine(serviceStartFailedText(process_->program().toStdString(),
                                                           process_->errorString().toStdString())));
            process_.reset();
            return;
        }
        // Its name, before the first shot is asked of it.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ServiceStartMs && process_->state() == QProcess::Running &&
               !daemon->isServiceRegistered(QString::fromLatin1(BusName)).value())
            process_->waitForFinished(50);
    }

    void end()
    {
        if (!process_ || process_->state() == QProcess::NotRunning)
            return;
        // SIGTERM: it stops the launcher first, as for any other that ends it.
        process_->terminate();
        if (!process_->waitForFinished(ServiceEndMs)) {
            process_->kill();
            process_->waitForFinished(ServiceEndMs);
        }
    }

  private:
    std::unique_ptr<QProcess> process_;
};

} // namespace

int runWatch(const WatchCi &watch, const char *programPath)
{
    WatchSettings settings;
    const auto target = readTarget(watch, settings);
    if (const auto *error = std::get_if<SettingsError>(&target)) {
        sayOnStderr(programLine(settingsErrorText(*error)));
        return ExitArgumentError;
    }

    std::string path = programPath;
    char *argv[] = {path.data(), nullptr};
    int argc = 1;
    QCoreApplication app(argc, argv);

    SignalCatcher signalCatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalCatcher, &SignalCatcher::caught, &app,
                     [](int) { QCoreApplication::exit(ExitDone); });
    if (signalCatcher.pipeError() != 0)
        sayOnStderr(signalPipeFailureText(signalCatcher.pipeError()));
    sayEndingSetupFailure(signalCatcher.handlerFailure());

    QDBusConnection bus = QDBusConnection::sessionBus();
    OwnService service;
    if (sessionBusNamed(QProcessEnvironment::systemEnvironment()) && bus.isConnected())
        service.startIfNeeded(bus, watch.device, watch.debug);

    WatchShots shots(bus, [](const std::string &line) { sayOnStderr(programLine(line)); });
    WatchLoop::Hooks hooks;
    hooks.say = [](const std::string &line) { writeOnStdout(line + "\n"); };
    hooks.shoot = [&shots](std::vector<Shot> taken) { shots.add(std::move(taken)); };
    hooks.end = [](int status) { QCoreApplication::exit(status); };
    if (StderrLines::keepsStatus())
        hooks.status = [](const std::string &text, bool newStage) {
            StderrLines::status(text, newStage);
        };
    WatchLoop loop(std::get<CiTarget>(target), settings.rules,
                   std::chrono::seconds(pollIntervalS(settings)), std::move(hooks));
    loop.start();
    const int status = QCoreApplication::exec();
    StderrLines::status({}, true);
    service.end();
    drainStdout([] { return false; });
    return status;
}

int watchMain(int argc, char **argv)
{
    return processMain([&] {
        const Invocation invocation = parseInvocation(argc, argv);
        if (const auto *watch = std::get_if<WatchCi>(&invocation))
            return runWatch(*watch, argv[0]);
        // korvanel starts this program for --watch alone.
        sayOnStderr(programLine(watchOnlyText()));
        return ExitArgumentError;
    });
}

} // namespace korvanel
