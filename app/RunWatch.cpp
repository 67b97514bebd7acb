#include "RunWatch.h"

#include "ExitStatus.h"
#include "Messages.h"
#include "SettingsPath.h"
#include "SettingsWords.h"
#include "StderrLines.h"
#include "WatchSettingsFile.h"
#include "WatchWords.h"

#include <QProcessEnvironment>

namespace korvanel {

int runWatch(const WatchCi &watch, const char *)
{
    const auto read = readWatchSettingsFile(QProcessEnvironment::systemEnvironment(), watch.source);
    if (const auto *error = std::get_if<SettingsError>(&read)) {
        sayOnStderr(programLine(settingsErrorText(*error)));
        return ExitArgumentError;
    }
    const WatchSettingsFile &file = std::get<WatchSettingsFile>(read);
    const std::string tokenPath = tokenFilePath(file.settings, pathBytes(file.file).toStdString());
    if (!tokenPath.empty()) {
        const auto token = readTokenFile(tokenPath);
        if (const auto *error = std::get_if<SettingsError>(&token)) {
            sayOnStderr(programLine(settingsErrorText(*error)));
            return ExitArgumentError;
        }
    }
    sayOnStderr(programLine(watchNotBuiltText()));
    return ExitArgumentError;
}

} // namespace korvanel
