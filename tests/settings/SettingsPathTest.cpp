// Where the settings file is, from the environment given.
#include "SettingsPath.h"

#include <gtest/gtest.h>

#include <optional>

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
        EXPECT_EQ(error.text(), "korvanel cannot tell where its settings are: XDG_CONFIG_HOME and "
                                "HOME are both unset, empty or relative");
    }
}

} // namespace
} // namespace korvanel
