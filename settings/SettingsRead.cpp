#include "SettingsFile.h"

#include "DecimalText.h"
#include "IniKeyOrder.h"

#include <QFile>
#include <QSettings>
#include <QStringList>

#include <array>
#include <cerrno>
#include <charconv>
#include <sys/stat.h>
#include <system_error>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;
using std::chrono::milliseconds;

// The value as QSettings read it: `a=1,2` comes as a list, `a="1,2"` and `a=1` as a string.
std::string foundText(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(',')).toStdString();
    return value.toString().toStdString();
}

// PAN,TILT: two list items, or the two halves of a quoted string.
QStringList panTiltParts(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QStringList || type == QMetaType::QVariantList)
        return value.toStringList();
    QStringList parts = value.toString().split(QLatin1Char(','));
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

class Reader {
  public:
    Reader(QSettings &settings, std::string file) : settings_(settings), file_(std::move(file)) {}

    std::optional<SettingsError> read(const QByteArray &content, KnownPositions &positions)
    {
        if (auto error = readTravel(positions.travel))
            return error;
        if (auto error = readDegrees("span/pan_degrees", SpanPanMax, positions.span.pan))
            return error;
        if (auto error = readDegrees("span/tilt_degrees", SpanTiltMax, positions.span.tilt))
            return error;
        if (auto error = readMs("fire/shot_ms", ShotMax, positions.shot))
            return error;
        return readTargets(content, positions.span, positions.targets);
    }

  private:
    SettingsError error(Kind kind, const QString &key, std::string found = {},
                        std::string detail = {}) const
    {
        return {kind, file_, key.toStdString(), std::move(found), std::move(detail)};
    }

    // A whole number of milliseconds, more than 0 and at most `max`; `out` stays as it is
    // when the key is absent.
    std::optional<SettingsError> readMs(const char *key, milliseconds max, milliseconds &out) const
    {
        const QString name = QLatin1String(key);
        if (!settings_.contains(name))
            return std::nullopt;
        const QVariant value = settings_.value(name);
        const std::string found = foundText(value);
        long long count = 0;
        const auto [end, problem] =
            std::from_chars(found.data(), found.data() + found.size(), count);
        const bool whole = !found.empty() && end == found.data() + found.size();
        if (!whole || (problem != std::errc() && problem != std::errc::result_out_of_range))
            return error(Kind::NotANumber, name, found, "a whole number of milliseconds");
        if (problem == std::errc::result_out_of_range)
            count = found.front() == '-' ? -1 : max.count() + 1;
        if (count <= 0)
            return error(Kind::OutOfRange, name, found, "must be more than 0");
        if (count > max.count())
            return error(Kind::OutOfRange, name, found,
                         "must be " + std::to_string(max.count()) + " at most");
        out = milliseconds(count);
        return std::nullopt;
    }

    // Degrees, more than 0 and at most `max`; `out` stays as it is when the key is absent.
    std::optional<SettingsError> readDegrees(const char *key, double max, double &out) const
    {
        const QString name = QLatin1String(key);
        if (!settings_.contains(name))
            return std::nullopt;
        const std::string found = foundText(settings_.value(name));
        const std::optional<double> degrees = parseDecimal(found);
        if (!degrees)
            return error(Kind::NotANumber, name, found,
                         "a number of degrees (with '.' for a fraction)");
        if (*degrees <= 0)
            return error(Kind::OutOfRange, name, found, "must be more than 0");
        if (*degrees > max)
            return error(Kind::OutOfRange, name, found, "must be " + decimalText(max) + " at most");
        out = *degrees;
        return std::nullopt;
    }

    std::optional<SettingsError> readTravel(std::optional<TravelTimes> &out) const
    {
        static constexpr std::array<const char *, 4> Keys{"travel/right_ms", "travel/left_ms",
                                                          "travel/up_ms", "travel/down_ms"};
        int present = 0;
        for (const char *key : Keys)
            present += settings_.contains(QLatin1String(key)) ? 1 : 0;
        if (present == 0)
            return std::nullopt;
        for (const char *key : Keys)
            if (!settings_.contains(QLatin1String(key)))
                return error(Kind::MissingKey, QLatin1String(key));
        TravelTimes travel;
        const std::array<milliseconds *, 4> fields{&travel.right, &travel.left, &travel.up,
                                                   &travel.down};
        for (std::size_t i = 0; i < Keys.size(); ++i)
            if (auto problem = readMs(Keys[i], TravelMax, *fields[i]))
                return problem;
        out = travel;
        return std::nullopt;
    }

    std::optional<SettingsError> readTargets(const QByteArray &content, const Span &span,
                                             std::vector<NamedTarget> &out) const
    {
        const QString section = QStringLiteral("targets");
        settings_.beginGroup(section);
        // allKeys rather than childKeys: `a/b=1,2` is a key "a/b" to QSettings, and an error here.
        const QStringList keys = settings_.allKeys();
        QStringList ordered;
        for (const QString &key : keysInFileOrder(content, section))
            if (keys.contains(key))
                ordered.append(key);
        for (const QString &key : keys)
            if (!ordered.contains(key))
                ordered.append(key);

        std::optional<SettingsError> problem;
        for (const QString &key : ordered) {
            problem = readTarget(key, span, out);
            if (problem)
                break;
        }
        settings_.endGroup();
        return problem;
    }

    // One key of [targets], the group begun.
    std::optional<SettingsError> readTarget(const QString &key, const Span &span,
                                            std::vector<NamedTarget> &out) const
    {
        const QString fullKey = QStringLiteral("targets/") + key;
        const std::string name = key.toStdString();
        if (!isTargetName(name))
            return error(Kind::BadTargetName, fullKey, name);
        const QVariant value = settings_.value(key);
        const std::string found = foundText(value);
        const QStringList parts = panTiltParts(value);
        std::optional<double> pan, tilt;
        if (parts.size() == 2) {
            pan = parseDecimal(parts[0].toStdString());
            tilt = parseDecimal(parts[1].toStdString());
        }
        if (!pan || !tilt)
            return error(Kind::NotPanTilt, fullKey, found);
        if (!withinSpan({*pan, *tilt}, span))
            return error(Kind::OutsideSpan, fullKey, found, spanRangeText(span));
        out.push_back({name, *pan, *tilt});
        return std::nullopt;
    }

    QSettings &settings_;
    std::string file_;
};

} // namespace

std::variant<KnownPositions, SettingsError> readKnownPositions(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    const auto unreadable = [&](std::string why) {
        return SettingsError{Kind::Unreadable, path.toStdString(), {}, {}, std::move(why)};
    };

    // Only a file that is not there gives the defaults; one korvanel cannot reach or read is
    // an error, not an empty file as QSettings would have it.
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        if (errno == ENOENT)
            return KnownPositions{};
        return unreadable(std::generic_category().message(errno));
    }
    if (S_ISDIR(status.st_mode))
        return unreadable("it is a directory");
    // A FIFO would block the read.
    if (!S_ISREG(status.st_mode))
        return unreadable("it is not a regular file");
    QFile raw(file);
    if (!raw.open(QIODevice::ReadOnly))
        return unreadable(raw.errorString().toStdString());
    const QByteArray content = raw.readAll();

    QSettings settings(file, QSettings::IniFormat);
    // QSettings parses a section when a key of it is first asked for; this parses them all,
    // so that the status covers the whole file.
    settings.allKeys();
    if (settings.status() == QSettings::FormatError)
        return SettingsError{Kind::NotIni, path.toStdString(), {}, {}, {}};
    if (settings.status() != QSettings::NoError)
        return unreadable("QSettings could not read it");

    KnownPositions positions;
    if (auto error = Reader(settings, path.toStdString()).read(content, positions))
        return *error;
    return positions;
}

} // namespace korvanel
