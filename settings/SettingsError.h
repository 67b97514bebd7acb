#pragma once

#include <string>

namespace korvanel {

// What is wrong with the settings file, as facts the caller can test and one line it can
// print: the file, the key ("travel/left_ms"), the value as the file holds it, and why.
struct SettingsError {
    enum class Kind {
        NoPlace,            // neither XDG_CONFIG_HOME nor HOME tells where the file goes
        Unreadable,         // it is there but cannot be read (permissions, a directory, ...)
        NotIni,             // a line is none of INI's; `detail` says which ("line 3")
        MissingKey,         // some travel times without the others
        NotANumber,         // `detail` says what number the key takes
        OutOfRange,         // `detail` says the bound
        NotPanTilt,         // a target that is not two numbers
        OutsideSpan,        // a target beyond the stops; `detail` gives the span
        BadTargetName,      // a name korvanel would not save (see isTargetName)
        CannotCreateFolder, // the file's folder is missing and cannot be made
        Unwritable,         // the file could not be replaced; `detail` says why
    };

    Kind kind = Kind::Unreadable;
    std::string file;   // empty for NoPlace
    std::string key;    // section/key, empty when the whole file is at fault
    std::string found;  // the value as the file holds it, quotes and blanks around it left out
    std::string detail; // why, or the bound, in words

    // One line without a newline, safe to print: the file, the key and the value pass through
    // printable(), since the user or another program chose them.
    std::string text() const;

    bool operator==(const SettingsError &) const = default;
};

} // namespace korvanel
