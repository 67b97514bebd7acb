// Writing the settings file: korvanel's keys written, every other key kept, nothing written
// that could not be read back, and a failed write named and harmless.
#include "SettingsFile.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>

#include <functional>
#include <limits>
#include <locale>
#include <map>
#include <sys/stat.h>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Kind = SettingsError::Kind;

const TravelTimes Measured{6300ms, 6100ms, 1200ms, 1000ms};

class WriteSettings : public test::SettingsFixture {
  protected:
    KnownPositions readBack() const
    {
        const auto result = readKnownPositions(file());
        if (const auto *error = std::get_if<SettingsError>(&result))
            ADD_FAILURE() << error->text();
        return std::holds_alternative<KnownPositions>(result) ? std::get<KnownPositions>(result)
                                                              : KnownPositions{};
    }

    // Every key QSettings finds, with its value as text.
    std::map<QString, QString> allValues() const
    {
        QSettings settings(file(), QSettings::IniFormat);
        std::map<QString, QString> values;
        for (const QString &key : settings.allKeys())
            values[key] = settings.value(key).toStringList().join(QLatin1Char(','));
        return values;
    }
};

TEST_F(WriteSettings, TravelIntoANewFileMakesTheFolder)
{
    ASSERT_FALSE(QDir(folder()).exists());
    ASSERT_EQ(saveTravel(file(), Measured), std::nullopt);
    EXPECT_EQ(fileContent(), "[travel]\ndown_ms=1000\nleft_ms=6100\nright_ms=6300\nup_ms=1200\n");
    EXPECT_EQ(readBack().travel, Measured);
}

TEST_F(WriteSettings, TravelReplacesOnlyTheTravelTimes)
{
    writeFile("; my launcher\n"
              "[window]\ntheme=dark ; kept\n"
              "[travel]\nright_ms=1\nleft_ms=2\nup_ms=3\ndown_ms=4\nnote=hand-timed\n"
              "[span]\npan_degrees=300\n"
              "[targets]\nzed=1,2\nalice=3,4\n");
    auto expected = allValues();
    expected[QStringLiteral("travel/right_ms")] = QStringLiteral("6300");
    expected[QStringLiteral("travel/left_ms")] = QStringLiteral("6100");
    expected[QStringLiteral("travel/up_ms")] = QStringLiteral("1200");
    expected[QStringLiteral("travel/down_ms")] = QStringLiteral("1000");

    ASSERT_EQ(saveTravel(file(), Measured), std::nullopt);
    EXPECT_EQ(allValues(), expected);
    EXPECT_EQ(readBack().span.pan, 300);
    // What QSettings does with the rest (Qt 6.4): comments are gone, sections and keys are
    // sorted by name.
    EXPECT_EQ(fileContent(), "[span]\npan_degrees=300\n\n"
                             "[targets]\nalice=3, 4\nzed=1, 2\n\n"
                             "[travel]\ndown_ms=1000\nleft_ms=6100\nnote=hand-timed\n"
                             "right_ms=6300\nup_ms=1200\n\n"
                             "[window]\ntheme=dark\n");
}

TEST_F(WriteSettings, TargetKeepsTheOthers)
{
    writeFile("[other]\nkey=value\n[targets]\nzed=1,2\nmike=3,4\n");
    ASSERT_EQ(saveTarget(file(), {"alice", 120.5, 10}), std::nullopt);

    // QSettings writes the keys of [targets] sorted by name, and the file's order is read.
    EXPECT_EQ(readBack().targets,
              (std::vector<NamedTarget>{{"alice", 120.5, 10}, {"mike", 3, 4}, {"zed", 1, 2}}));
    EXPECT_EQ(fileContent(),
              "[other]\nkey=value\n\n[targets]\nalice=120.5, 10\nmike=3, 4\nzed=1, 2\n");
}

TEST_F(WriteSettings, TargetOfTheSameNameIsReplaced)
{
    writeFile("[targets]\nalice=1,2\nbob=3,4\n");
    ASSERT_EQ(saveTarget(file(), {"alice", 5, 6}), std::nullopt);
    EXPECT_EQ(readBack().targets, (std::vector<NamedTarget>{{"alice", 5, 6}, {"bob", 3, 4}}));
}

// Degrees come back exactly as saved, whatever the locale says about decimal points.
TEST_F(WriteSettings, TargetDegreesRoundTripInAnyLocale)
{
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale cLocale =
        std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const QLocale qtLocale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    const std::vector<NamedTarget> targets{
        {"a", 0.1 + 0.2, 1.0 / 3}, {"b", 269.99999999999997, 45}, {"c", 0, 1e-7}};
    for (const NamedTarget &target : targets)
        EXPECT_EQ(saveTarget(file(), target), std::nullopt) << target.name;
    const KnownPositions read = readBack();

    QLocale::setDefault(qtLocale);
    std::locale::global(cLocale);
    EXPECT_EQ(read.targets, targets);
}

TEST_F(WriteSettings, RefusesWhatCouldNotBeReadBack)
{
    writeFile("[span]\npan_degrees=90\n");
    const QByteArray before = fileContent();
    struct Row {
        std::function<std::optional<SettingsError>()> save;
        Kind kind;
        std::string key;
        std::string found;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Row &row : {
             Row{[&] {
                     return saveTarget(file(), {"my target", 1, 2});
                 },
                 Kind::BadTargetName, "targets/my target", "my target"},
             Row{[&] {
                     return saveTarget(file(), {"", 1, 2});
                 },
                 Kind::BadTargetName, "targets/", ""},
             Row{[&] {
                     return saveTarget(file(), {"a/b", 1, 2});
                 },
                 Kind::BadTargetName, "targets/a/b", "a/b"},
             // The file's span, not the default one.
             Row{[&] {
                     return saveTarget(file(), {"far", 100, 10});
                 },
                 Kind::OutsideSpan, "targets/far", "100,10"},
             Row{[&] {
                     return saveTarget(file(), {"low", 10, -0.5});
                 },
                 Kind::OutsideSpan, "targets/low", "10,-0.5"},
             Row{[&] {
                     return saveTarget(file(), {"lost", nan, 1});
                 },
                 Kind::OutsideSpan, "targets/lost", "nan,1"},
             Row{[&] {
                     return saveTravel(file(), {6300ms, 0ms, 1200ms, 1000ms});
                 },
                 Kind::OutOfRange, "travel/left_ms", "0"},
             Row{[&] {
                     return saveTravel(file(), {6300ms, 6100ms, 1200ms, 60001ms});
                 },
                 Kind::OutOfRange, "travel/down_ms", "60001"},
         }) {
        const std::optional<SettingsError> error = row.save();
        ASSERT_TRUE(error.has_value()) << row.key;
        EXPECT_EQ(error->kind, row.kind) << error->text();
        EXPECT_EQ(error->key, row.key) << error->text();
        EXPECT_EQ(error->found, row.found) << error->text();
        EXPECT_EQ(error->file, fileName()) << error->text();
    }
    EXPECT_EQ(fileContent(), before);
}

// QSettings would rewrite the file without the lines it cannot parse, or with a fault kept.
TEST_F(WriteSettings, LeavesAFileWithFaultsAsItIs)
{
    for (const auto &[content, kind] : {
             std::pair{QByteArray("# hash comments are not INI to QSettings\n[targets]\nbob=1,2\n"),
                       Kind::NotIni},
             std::pair{QByteArray("[targets]\nbob=1\n"), Kind::NotPanTilt},
         }) {
        renew();
        writeFile(content);
        const auto error = saveTarget(file(), {"alice", 1, 2});
        ASSERT_TRUE(error.has_value()) << content.toStdString();
        EXPECT_EQ(error->kind, kind) << error->text();
        EXPECT_EQ(fileContent(), content);
    }
}

// QSettings writes a new file beside the old one and renames it over: the old inode is never
// written to, and nothing else is left in the folder.
TEST_F(WriteSettings, ReplacesTheFileWhole)
{
    writeFile("[targets]\nbob=1,2\n");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &before), 0);
    ASSERT_EQ(saveTarget(file(), {"alice", 3, 4}), std::nullopt);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("korvanel.conf")});
}

TEST_F(WriteSettings, AFolderThatCannotBeWrittenIsAnError)
{
    writeFile("[targets]\nbob=1,2\n");
    const QByteArray before = fileContent();
    test::setMode(folder(), 0555);
    test::setMode(file(), 0644);
    std::optional<SettingsError> error;
    {
        test::FilesAsNobody nobody;
        error = saveTarget(file(), {"alice", 3, 4});
    }
    test::setMode(folder(), 0755);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, Kind::Unwritable);
    EXPECT_EQ(error->detail, "its folder is not writable");
    EXPECT_EQ(fileContent(), before);
}

TEST_F(WriteSettings, AFolderThatCannotBeMadeIsAnError)
{
    ASSERT_TRUE(QDir().mkpath(configHome()));
    test::setMode(configHome(), 0555);
    std::optional<SettingsError> error;
    {
        test::FilesAsNobody nobody;
        error = saveTravel(file(), Measured);
    }
    test::setMode(configHome(), 0755);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, Kind::CannotCreateFolder);
    EXPECT_EQ(error->text(), fileName() + ": cannot create its folder: Permission denied");
}

} // namespace
} // namespace korvanel
