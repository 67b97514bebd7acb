#pragma once

#include "Aim.h"

#include <string>

namespace korvanel {

// What is wrong with the settings file, as facts the caller can test; settingsErrorText
// (words/) says it in one line: the file, the key ("travel/left_ms"), the value as the file
// holds it, and why.
struct SettingsError {
    enum class Kind {
        NoPlace,             // neither XDG_CONFIG_HOME nor HOME tells where the file goes
        Unreadable,          // it is there but cannot be read (permissions, a directory, ...)
        NotIni,              // a line is none of INI's: `line`
        MissingKey,          // some travel times without the others
        NotANumber,          // `why` says what number the key takes
        OutOfRange,          // `why` and `bound` say the bound
        NotPanTilt,          // a target that is not two numbers
        OutsideSpan,         // a target beyond the stops; `span` is the span it is not in
        BadTargetName,       // a name korvanel would not save (see isTargetName)
        BadPortName,         // a port korvanel would not save travel times for (isPortName)
        CannotCreateFolder,  // the file's folder is missing and cannot be made
        Unwritable,          // the file could not be replaced; `why` says why
        NotASource,          // [watch] source=, or --watch SOURCE: none of the sources
        NotAChoice,          // a key that takes one of a few words (`why` says which)
        NotHours,            // [watch] hours= is no DAYS HH:MM-HH:MM
        NotAUrl,             // a URL korvanel would not send a request to (`why` says why)
        NoSource,            // --watch with no SOURCE and no source= under [watch]
        TokenFileUnsafe,     // the token file is not the user's own, or others may read it
        TokenFileUnreadable, // the token file cannot be read, or its first line is no token
    };

    // Why, as far as it is known, for words/ to say.
    enum class Why {
        Unknown,
        SystemError,       // `error` is the errno
        NoConfigHome,      // XDG_CONFIG_HOME and HOME are both unset, empty or relative
        Directory,         // the file is a directory
        NotRegularFile,    // a FIFO, a device, a socket
        TooLarge,          // larger than a settings file can be (SettingsDisk.h)
        WholeMilliseconds, // the number the key takes
        Degrees,           // the number the key takes
        MoreThanZero,      // the bound
        AtLeast,           // `bound` is the least it may be
        AtMost,            // `bound` is the most it may be
        FolderNotWritable,
        ReadOnly,
        LockHeld,      // another korvanel holds the file's lock
        WholeNumber,   // the number the key takes
        Blame,         // head or all
        NotHttp,       // not http:// or https://, or no host
        UrlHasMore,    // a user, a password, a query or a fragment
        PlainHttpAway, // http:// to a host that is not this machine
        NoTokenGitHub, // `bound` is the least interval against GitHub without a token
        NotOwned,      // the token file belongs to another user
        OpenMode,      // the token file's `mode` gives group or others some access
        NoToken,       // the first line is empty, or holds bytes no token has
    };

    Kind kind = Kind::Unreadable;
    std::string file;  // empty for NoPlace
    std::string key;   // section/key, empty when the whole file is at fault
    std::string found; // the value as the file holds it, quotes and blanks around it left out
    Why why = Why::Unknown;
    int error = 0;     // SystemError
    double bound = 0;  // AtLeast, AtMost
    int line = 0;      // NotIni: the line, from 1
    Span span{};       // OutsideSpan only
    unsigned mode = 0; // the token file's permission bits, for OpenMode

    bool operator==(const SettingsError &) const = default;
};

} // namespace korvanel
