#include "SettingsWords.h"

#include "ArgumentWords.h"
#include "DecimalText.h"
#include "LauncherPort.h"
#include "Messages.h"
#include "PrintableText.h"
#include "SettingsDisk.h"
#include "SettingsKeys.h"
#include "TargetWords.h"

#include <system_error>

namespace korvanel {

namespace {

std::string quoted(const std::string &value)
{
    return '"' + printable(value) + '"';
}

// Permission bits as chmod takes them: 0644.
std::string modeText(unsigned mode)
{
    std::string octal;
    for (int shift = 9; shift >= 0; shift -= 3)
        octal += static_cast<char>('0' + ((mode >> shift) & 7U));
    return octal;
}

// The words after the file and the key.
std::string problem(const SettingsError &error)
{
    using Kind = SettingsError::Kind;
    const std::string why = settingsReasonText(error);
    switch (error.kind) {
    case Kind::NoPlace:
        return "korvanel cannot tell where its settings are: " + why;
    case Kind::Unreadable:
        return "cannot be read: " + why;
    case Kind::NotIni:
        return "not an INI file: line " + std::to_string(error.line) +
               " is not a [section], a key=value, a comment (; or #) or blank";
    case Kind::MissingKey:
        return "missing: the four travel times go together; run korvanel --calibrate";
    case Kind::NotANumber:
        return quoted(error.found) + " is not " + why;
    case Kind::OutOfRange:
        return quoted(error.found) + " " + why;
    case Kind::NotPanTilt:
        return quoted(error.found) + " is not PAN,TILT in degrees (e.g. 120,10)";
    case Kind::OutsideSpan:
        return quoted(error.found) + " is outside the span: " + spanRangeText(error.span);
    case Kind::BadTargetName:
        return quoted(error.found) + " is not a target name (" + TargetNameRuleText + ")";
    case Kind::BadPortName:
        return quoted(error.found) + " is not a port name (1 to " + std::to_string(MaxPortLength) +
               " letters, digits and . _ : + -)";
    case Kind::CannotCreateFolder:
        return "cannot create its folder: " + why;
    case Kind::Unwritable:
        return "cannot be written: " + why;
    case Kind::NotASource:
        return quoted(error.found) + " is not a source: " + WatchSourceFormsText;
    case Kind::NotAChoice:
        return quoted(error.found) + " is not " + why;
    case Kind::NotHours:
        return quoted(error.found) +
               " is not a time to fire in, as in Mon-Fri 09:00-18:00 (days, a time of day, or "
               "both)";
    case Kind::NotAUrl:
        return quoted(error.found) + ": " + why + "; nothing was sent";
    case Kind::NoSource:
        return "no CI to watch: give --watch SOURCE, or source= under [watch] (" +
               std::string(WatchSourceFormsText) + ")";
    case Kind::TokenFileUnsafe:
        return "not taken as the token file: " + why + "; nothing was sent";
    case Kind::TokenFileUnreadable:
        return "cannot be read as the token file: " + why + "; nothing was sent";
    }
    return why;
}

// The four times as the file takes them, in its order: "right_ms=6300 left_ms=6100 ...".
std::string travelKeysText(const TravelTimes &travel)
{
    std::string text;
    for (const Direction &direction : Directions)
        text += (text.empty() ? "" : " ") + std::string(direction.travelKey) + '=' +
                std::to_string((travel.*direction.travel).count());
    return text;
}

std::string travelSectionText(std::string_view port)
{
    return '[' + (port.empty() ? std::string(TravelSection) : printable(portTravelSection(port))) +
           ']';
}

} // namespace

std::string settingsReasonText(const SettingsError &error)
{
    using Why = SettingsError::Why;
    switch (error.why) {
    case Why::Unknown:
        return "korvanel cannot tell why";
    case Why::SystemError:
        return std::generic_category().message(error.error);
    case Why::NoConfigHome:
        return "XDG_CONFIG_HOME and HOME are both unset, empty or relative";
    case Why::Directory:
        return "it is a directory";
    case Why::NotRegularFile:
        return "it is not a regular file";
    case Why::TooLarge:
        return std::string("it is larger than ") + MaxSettingsText +
               ", too large for a settings file";
    case Why::WholeMilliseconds:
        return "a whole number of milliseconds";
    case Why::Degrees:
        return "a number of degrees (with '.' for a fraction)";
    case Why::MoreThanZero:
        return "must be more than 0";
    case Why::AtLeast:
        return "must be " + shortDecimalText(error.bound) + " at least";
    case Why::AtMost:
        return "must be " + shortDecimalText(error.bound) + " at most";
    case Why::FolderNotWritable:
        return "its folder is not writable";
    case Why::ReadOnly:
        return "it is read-only";
    case Why::WholeNumber:
        return "a whole number";
    case Why::Blame:
        return "head or all";
    case Why::NotHttp:
        return "not an http:// or https:// URL with a host";
    case Why::UrlHasMore:
        return "a URL with a user, a password, a query or a fragment";
    case Why::PlainHttpAway:
        return "plain http:// goes to this machine only (127.0.0.0/8, ::1, localhost); use "
               "https://";
    case Why::NoTokenGitHub:
        return "must be " + shortDecimalText(error.bound) +
               " at least against GitHub without a token_file";
    case Why::NotOwned:
        return "it belongs to another user";
    case Why::OpenMode:
        return "it has mode " + modeText(error.mode) +
               ": group and others may read it; chmod 600 it (0600 or stricter)";
    case Why::NoToken:
        return "its first line holds no token (printable ASCII, no blanks)";
    case Why::LockHeld:
        return "another korvanel holds " + printable(error.file) + ".lock";
    }
    return {};
}

std::string settingsErrorText(const SettingsError &error)
{
    std::string line;
    if (!error.file.empty())
        line += printable(error.file) + ": ";
    if (!error.key.empty())
        line += printable(error.key) + ": ";
    return line + problem(error);
}

std::string serviceSettingsUnreadableText(const SettingsError &error)
{
    return programLine(settingsErrorText(error) +
                       "; nothing is served while the settings file cannot be read, for its "
                       "device= under [launcher] may choose the launcher (or give --device)");
}

std::string travelKeptText(const TravelTimes &travel, const std::string &file,
                           std::string_view port)
{
    return "Calibrated: " + travelKeysText(travel) + ", kept in " + printable(file) + " under " +
           travelSectionText(port);
}

std::string travelNotKeptText(const SettingsError &error, const TravelTimes &travel,
                              std::string_view port)
{
    return programLine(settingsErrorText(error) + "; the times measured, to put under " +
                       travelSectionText(port) + " by hand: " + travelKeysText(travel));
}

} // namespace korvanel
