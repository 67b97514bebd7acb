#include "SettingsFile.h"

#include "DecimalText.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;

std::string fileName(const QString &file)
{
    return QFile::encodeName(file).toStdString();
}

using Entries = std::vector<std::pair<QString, QVariant>>;

// Sets the keys and lets QSettings write the file, keeping every other key it read. The file
// has been read without error: QSettings would drop the lines it cannot parse.
std::optional<SettingsError> writeKeys(const QString &file, const Entries &entries)
{
    const QString folder = QFileInfo(file).absolutePath();
    std::error_code made;
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), made);
    if (made)
        return SettingsError{Kind::CannotCreateFolder, fileName(file), {}, {}, made.message()};

    QSettings settings(file, QSettings::IniFormat);
    for (const auto &[key, value] : entries)
        settings.setValue(key, value);
    // QSettings writes on sync (or when destroyed) and says only whether it failed: the usual
    // reasons are a folder it cannot create its new file in, a full disk, or a lock it cannot
    // take.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // With the effective ids, as the write itself was tried (access() takes the real ones).
        const bool folderWritable =
            ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) == 0;
        std::string why = folderWritable ? "QSettings could not replace it (is the disk full?)"
                                         : "its folder is not writable";
        return SettingsError{Kind::Unwritable, fileName(file), {}, {}, std::move(why)};
    }
    return std::nullopt;
}

QString msText(std::chrono::milliseconds ms)
{
    return QString::number(ms.count());
}

} // namespace

std::optional<SettingsError> saveTravel(const QString &file, const TravelTimes &travel)
{
    const std::pair<const char *, std::chrono::milliseconds> times[] = {
        {"travel/right_ms", travel.right},
        {"travel/left_ms", travel.left},
        {"travel/up_ms", travel.up},
        {"travel/down_ms", travel.down},
    };
    Entries entries;
    for (const auto &[key, ms] : times) {
        // What could not be read back is not written.
        if (ms.count() <= 0 || ms > TravelMax)
            return SettingsError{Kind::OutOfRange, fileName(file), key, std::to_string(ms.count()),
                                 ms.count() <= 0
                                     ? "must be more than 0"
                                     : "must be " + std::to_string(TravelMax.count()) + " at most"};
        entries.emplace_back(QLatin1String(key), msText(ms));
    }
    const auto current = readKnownPositions(file);
    if (const auto *error = std::get_if<SettingsError>(&current))
        return *error;
    return writeKeys(file, entries);
}

std::optional<SettingsError> saveTarget(const QString &file, const NamedTarget &target)
{
    const std::string key = "targets/" + target.name;
    if (!isTargetName(target.name))
        return SettingsError{Kind::BadTargetName, fileName(file), key, target.name, {}};

    const auto current = readKnownPositions(file);
    if (const auto *error = std::get_if<SettingsError>(&current))
        return *error;
    const Span span = std::get<KnownPositions>(current).span;
    const std::string pan = decimalText(target.pan);
    const std::string tilt = decimalText(target.tilt);
    // NaN compares false everywhere, so withinSpan refuses it too.
    if (!withinSpan({target.pan, target.tilt}, span))
        return SettingsError{Kind::OutsideSpan, fileName(file), key, pan + "," + tilt,
                             spanRangeText(span)};

    // A list, so QSettings writes `name=120, 10` rather than the quoted `name="120,10"`.
    const QStringList degrees{QString::fromStdString(pan), QString::fromStdString(tilt)};
    return writeKeys(file, {{QString::fromStdString(key), degrees}});
}

} // namespace korvanel
