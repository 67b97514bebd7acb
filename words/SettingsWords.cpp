#include "SettingsWords.h"

#include "PrintableText.h"
#include "TargetWords.h"

namespace korvanel {

namespace {

std::string quoted(const std::string &value)
{
    return '"' + printable(value) + '"';
}

// The words after the file and the key.
std::string problem(const SettingsError &error)
{
    using Kind = SettingsError::Kind;
    switch (error.kind) {
    case Kind::NoPlace:
        return "korvanel cannot tell where its settings are: " + error.detail;
    case Kind::Unreadable:
        return "cannot be read: " + error.detail;
    case Kind::NotIni:
        return "not an INI file: " + error.detail +
               " is not a [section], a key=value, a comment (; or #) or blank";
    case Kind::MissingKey:
        return "missing: the four travel times go together; run korvanel --calibrate";
    case Kind::NotANumber:
        return quoted(error.found) + " is not " + error.detail;
    case Kind::OutOfRange:
        return quoted(error.found) + " " + error.detail;
    case Kind::NotPanTilt:
        return quoted(error.found) + " is not PAN,TILT in degrees (e.g. 120,10)";
    case Kind::OutsideSpan:
        return quoted(error.found) + " is outside the span: " + spanRangeText(error.span);
    case Kind::BadTargetName:
        return quoted(error.found) + " is not a target name (" + TargetNameRuleText + ")";
    case Kind::CannotCreateFolder:
        return "cannot create its folder: " + error.detail;
    case Kind::Unwritable:
        return "cannot be written: " + error.detail;
    }
    return error.detail;
}

} // namespace

std::string settingsErrorText(const SettingsError &error)
{
    std::string line;
    if (!error.file.empty())
        line += printable(error.file) + ": ";
    if (!error.key.empty())
        line += printable(error.key) + ": ";
    return line + problem(error);
}

} // namespace korvanel
