#include "SettingsFile.h"

#include "DecimalText.h"
#include "IniLines.h"
#include "SettingsDisk.h"
#include "SettingsEdit.h"
#include "SettingsKeys.h"
#include "SettingsPath.h"
#include "SettingsText.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;

std::string folderOf(const std::string &path)
{
    return std::filesystem::path(path).parent_path().string();
}

// Whether the thread may write `path`, with the effective ids as a write would use them
// (access() takes the real ones).
bool writable(const std::string &path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

SettingsError unwritable(const std::string &path, SettingsError::Why why, int error = 0)
{
    return SettingsError{Kind::Unwritable, path, {}, {}, why, error};
}

// Sets the keys of `section` in the file and keeps every other byte. The file must read
// without error first, and `check` may refuse what it says; all of it under the lock.
template <typename Check>
std::optional<SettingsError> writeValues(const QString &file, std::string_view section,
                                         const std::vector<IniValue> &values, Check check)
{
    const std::string path = pathBytes(file).toStdString();
    const std::string folder = folderOf(path);
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made)
        return SettingsError{Kind::CannotCreateFolder,        path,        {}, {},
                             SettingsError::Why::SystemError, made.value()};
    // The new file is made in the folder; a file the user made read-only is not replaced,
    // though the folder would allow it.
    if (!writable(folder))
        return unwritable(path, SettingsError::Why::FolderNotWritable);
    if (::access(path.c_str(), F_OK) == 0 && !writable(path))
        return unwritable(path, SettingsError::Why::ReadOnly);

    const SettingsLock lock(path);
    if (lock.error() == EWOULDBLOCK)
        return unwritable(path, SettingsError::Why::LockHeld);
    if (lock.error() != 0)
        return unwritable(path, SettingsError::Why::SystemError, lock.error());
    auto bytes = readSettingsBytes(path);
    if (auto *error = std::get_if<SettingsError>(&bytes))
        return std::move(*error);
    const std::string &content = std::get<SettingsBytes>(bytes).content;
    // The lines that cannot be read would be kept but never understood: refuse them first.
    const auto current = knownPositionsIn(content, path);
    if (const auto *error = std::get_if<SettingsError>(&current))
        return *error;
    if (auto refused = check(std::get<KnownPositions>(current)))
        return refused;

    const auto lines = std::get<std::vector<IniLine>>(iniLines(content));
    if (const int error = replaceFile(path, withValues(content, lines, section, values)))
        return unwritable(path, SettingsError::Why::SystemError, error);
    return std::nullopt;
}

} // namespace

std::optional<SettingsError> saveTravel(const QString &file, const TravelTimes &travel,
                                        std::string_view port)
{
    const std::string path = pathBytes(file).toStdString();
    const std::string section = port.empty() ? std::string(TravelSection) : portTravelSection(port);
    // Only a section the reader takes for this port's.
    if (!port.empty() && portOfTravelSection(section) != port)
        return SettingsError{Kind::BadPortName, path, section, std::string(port), {}};
    std::vector<IniValue> values;
    for (const SettingsKey &key : SettingsKeys) {
        const auto *field = travelField(key);
        if (!field)
            continue;
        const std::chrono::milliseconds ms = travel.**field;
        // What could not be read back is not written.
        if (ms < MinTravel || ms > MaxTravel)
            return SettingsError{
                Kind::OutOfRange,
                path,
                section + '/' + std::string(key.key),
                std::to_string(ms.count()),
                ms < MinTravel ? SettingsError::Why::AtLeast : SettingsError::Why::AtMost,
                0,
                static_cast<double>((ms < MinTravel ? MinTravel : MaxTravel).count())};
        values.push_back({std::string(key.key), std::to_string(ms.count())});
    }
    return writeValues(file, section, values,
                       [](const KnownPositions &) { return std::optional<SettingsError>(); });
}

std::optional<SettingsError> saveTarget(const QString &file, const NamedTarget &target)
{
    const std::string path = pathBytes(file).toStdString();
    const std::string key = std::string(TargetsSection) + '/' + target.name;
    if (!isTargetName(target.name))
        return SettingsError{Kind::BadTargetName, path, key, target.name, {}};
    const std::string degrees = decimalText(target.pan) + "," + decimalText(target.tilt);
    // The file's span, not the default one; NaN compares false everywhere, so withinSpan
    // refuses it too.
    const auto withinFileSpan = [&](const KnownPositions &current) -> std::optional<SettingsError> {
        if (withinSpan({target.pan, target.tilt}, current.span))
            return std::nullopt;
        SettingsError outside{Kind::OutsideSpan, path, key, degrees};
        outside.span = current.span;
        return outside;
    };
    return writeValues(file, TargetsSection, {{target.name, degrees}}, withinFileSpan);
}

} // namespace korvanel
