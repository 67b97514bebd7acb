#pragma once

#include "SettingsError.h"
#include "WatchRules.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace korvanel {

// The watch's sections of the settings file (the file of SettingsFile.h, read by the same
// lines and keys):
//
//   [watch]   source, branch, workflow, api, token_file, interval_s, blame, max_people, shots,
//             fallback, max_shots_per_hour, hours (WatchRules.h has their bounds)
//   [people]  EMAIL-OR-LOGIN=TARGET: keys as they are written, `@`, `.`, `+` and `-` included,
//             compared without letter case; a key given twice in other letter cases is one
//             person, the last line holding the target
//
// `given`, the SOURCE of the command line, wins over source=; with neither there is nothing
// to watch (NoSource). Every value is checked here, before anything is sent: a number out of
// its bounds, a target name --aim would refuse, a URL that is not http(s), has a user, a
// password, a query or a fragment, or is plain http to a host that is not this machine (its
// host as Qt reads it, the host a request would go to). The first key at fault is named,
// "watch/interval_s"; a SOURCE of the command line at fault is named "--watch".
std::variant<WatchSettings, SettingsError> watchSettingsIn(std::string_view content,
                                                           const std::string &file,
                                                           const std::optional<WatchSource> &given);

// The settings file, and what its watch sections hold.
struct WatchSettingsFile {
    QString file;
    WatchSettings settings;
};

// Finds the settings file in `environment` and reads its watch sections: a file that does not
// exist holds the defaults.
std::variant<WatchSettingsFile, SettingsError>
readWatchSettingsFile(const QProcessEnvironment &environment,
                      const std::optional<WatchSource> &given);

// The base URL of the API the settings poll, with no '/' at its end: api= or the default of
// the source's kind; a Jenkins job's own URL. Empty with no source.
std::string apiBase(const WatchSettings &settings);

// The token file's path: token_file= as written, a relative one taken from the settings
// file's folder, so that the watch reads the same file from wherever it is started.
std::string tokenFilePath(const WatchSettings &settings, const std::string &settingsFile);

// The token: the first line of the file at `path`, which must be a regular file the user
// owns that gives group and others no access (0600 or stricter); otherwise TokenFileUnsafe,
// naming the file and its mode, before anything is sent. A first line that is empty, or holds
// bytes outside printable ASCII (which a header cannot carry), is TokenFileUnreadable; the
// token itself is never part of an error.
std::variant<std::string, SettingsError> readTokenFile(const std::string &path);

} // namespace korvanel
