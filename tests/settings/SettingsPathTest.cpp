// Where the settings file is, from the environment given.
#include "SettingsPath.h"

#include "SettingsFile.h"
#include "SettingsWords.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <sys/stat.h>

namespace korvanel {
namespace {

struct PathRow {
    std::optional<QString> configHome; // XDG_CONFIG_HOME, unset when none
    std::optional<QString> home;
    QString path; // empty: no place for the file
};

QProcessEnvironment environmentOf(const PathRow &row)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin"));
    if (row.configHome)
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), *row.configHome);
    if (row.home)
        environment.insert(QStringLiteral("HOME"), *row.home);
    return environment;
}

TEST(SettingsFilePath, FollowsXdgConfigHomeThenHome)
{
    const auto none = std::nullopt;
    for (const PathRow &row : {
             PathRow{"/cfg", "/home/u", "/cfg/korvanel/korvanel.conf"},
             PathRow{"/cfg/", "/home/u", "/cfg/korvanel/korvanel.conf"},
             PathRow{"/cfg", none, "/cfg/korvanel/korvanel.conf"},
             PathRow{none, "/home/u", "/home/u/.config/korvanel/korvanel.conf"},
             PathRow{"", "/home/u", "/home/u/.config/korvanel/korvanel.conf"},
             // A relative XDG_CONFIG_HOME is invalid and ignored.
             PathRow{"cfg", "/home/u", "/home/u/.config/korvanel/korvanel.conf"},
             PathRow{"./cfg", "/home/u/", "/home/u/.config/korvanel/korvanel.conf"},
             PathRow{none, "/", "/.config/korvanel/korvanel.conf"},
             PathRow{"/a b/\xc3\xa9", none, "/a b/\xc3\xa9/korvanel/korvanel.conf"},
         }) {
        const auto result = settingsFilePath(environmentOf(row));
        ASSERT_TRUE(std::holds_alternative<QString>(result)) << row.path.toStdString();
        EXPECT_EQ(std::get<QString>(result), row.path);
    }
}

TEST(SettingsFilePath, NoPlaceWithoutAnAbsoluteHome)
{
    const auto none = std::nullopt;
    for (const PathRow &row : {
             PathRow{none, none, {}},
             PathRow{"", "", {}},
             PathRow{"cfg", "home/u", {}},
         }) {
        const auto result = settingsFilePath(environmentOf(row));
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result));
        const SettingsError &error = std::get<SettingsError>(result);
        EXPECT_EQ(error.kind, SettingsError::Kind::NoPlace);
        EXPECT_EQ(settingsErrorText(error),
                  "korvanel cannot tell where its settings are: XDG_CONFIG_HOME and "
                  "HOME are both unset, empty or relative");
    }
}

// A path is bytes: a folder whose name is not UTF-8 is the one read and written, not the one
// its decoded name would give.
TEST(SettingsFilePath, KeepsTheBytesOfTheProcesssFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray configHome = QFile::encodeName(temp.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(configHome.constData(), 0700), 0);
    const char *const saved = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> before =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    ASSERT_EQ(::setenv("XDG_CONFIG_HOME", configHome.constData(), 1), 0);
    const auto path = settingsFilePath(QProcessEnvironment::systemEnvironment());
    if (before)
        ::setenv("XDG_CONFIG_HOME", before->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");

    ASSERT_TRUE(std::holds_alternative<QString>(path));
    const QString &file = std::get<QString>(path);
    const QByteArray expected = configHome + "/korvanel/korvanel.conf";
    EXPECT_EQ(pathBytes(file), expected);
    const TravelTimes travel{std::chrono::milliseconds(6300), std::chrono::milliseconds(6100),
                             std::chrono::milliseconds(1200), std::chrono::milliseconds(1000)};
    ASSERT_EQ(saveTravel(file, travel), std::nullopt);
    struct stat status {};
    EXPECT_EQ(::stat(expected.constData(), &status), 0) << "not written where the bytes say";
    const QByteArray decoded = QFile::encodeName(temp.path()) + "/caf\xef\xbf\xbd";
    EXPECT_NE(::stat(decoded.constData(), &status), 0) << "written into the decoded folder";
    const auto read = readKnownPositions(file);
    ASSERT_TRUE(std::holds_alternative<KnownPositions>(read));
    EXPECT_EQ(std::get<KnownPositions>(read).travel, travel);
}

// Bytes that are UTF-8 are plain text; any others come back as they were.
TEST(SettingsFilePath, CarriesAnyBytesInAQString)
{
    for (const QByteArray &bytes :
         {QByteArray("/cfg/korvanel.conf"), QByteArray("/a b/\xc3\xa9"), QByteArray("/caf\xe9"),
          QByteArray("/\xc3\xa9/caf\xe9"), QByteArray("/\xed\xb2\x80"), QByteArray("/\xff\x80")})
        EXPECT_EQ(pathBytes(pathFromBytes(bytes)), bytes) << bytes.toHex().toStdString();
    EXPECT_EQ(pathFromBytes("/a b/\xc3\xa9"), QStringLiteral("/a b/\u00e9"));
}

} // namespace
} // namespace korvanel
