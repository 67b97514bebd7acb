#pragma once

#include "Aim.h"

#include <string>

namespace korvanel {

// What is wrong with the settings file, as facts the caller can test; settingsErrorText
// (words/) says it in one line: the file, the key ("travel/left_ms"), the value as the file
// holds it, and why.
struct SettingsError {
    enum class Kind {
        NoPlace,            // neither XDG_CONFIG_HOME nor HOME tells where the file goes
        Unreadable,         // it is there but cannot be read (permissions, a directory, ...)
        NotIni,             // a line is none of INI's; `detail` says which ("line 3")
        MissingKey,         // some travel times without the others
        NotANumber,         // `detail` says what number the key takes
        OutOfRange,         // `detail` says the bound
        NotPanTilt,         // a target that is not two numbers
        OutsideSpan,        // a target beyond the stops; `span` is the span it is not in
        BadTargetName,      // a name korvanel would not save (see isTargetName)
        CannotCreateFolder, // the file's folder is missing and cannot be made
        Unwritable,         // the file could not be replaced; `detail` says why
    };

    Kind kind = Kind::Unreadable;
    std::string file;   // empty for NoPlace
    std::string key;    // section/key, empty when the whole file is at fault
    std::string found;  // the value as the file holds it, quotes and blanks around it left out
    std::string detail; // why, or the bound, in words
    Span span{};        // OutsideSpan only

    bool operator==(const SettingsError &) const = default;
};

} // namespace korvanel
