// Writing the settings file: korvanel's values written, every other byte kept, nothing written
// that could not be read back, and a failed write named and harmless.
#include "SettingsFile.h"

#include "SettingsFixture.h"
#include "SettingsWords.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <functional>
#include <limits>
#include <locale>
#include <sys/stat.h>
#include <unistd.h>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Kind = SettingsError::Kind;

const TravelTimes Measured{6300ms, 6100ms, 1200ms, 1000ms};

class WriteSettings : public test::SettingsFixture {};

TEST_F(WriteSettings, TravelIntoANewFileMakesTheFolder)
{
    ASSERT_FALSE(QDir(folder()).exists());
    ASSERT_EQ(saveTravel(file(), Measured), std::nullopt);
    EXPECT_EQ(fileContent(), "[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n");
    EXPECT_EQ(readBack().travel, Measured);
}

// Only the values of the keys written change; every other byte stays as it was.
TEST_F(WriteSettings, ChangesOnlyTheLinesOfItsKeys)
{
    enum class Save { Travel, Alice };
    struct Row {
        const char *what;
        Save save;
        QByteArray before;
        QByteArray after;
    };
    const QByteArray times = "right_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n";
    for (const Row &row : {
             Row{"travel among comments, CRLF lines, a byte-order mark and bytes not UTF-8",
                 Save::Travel,
                 "\xef\xbb\xbf; my launcher\r\n"
                 "[window]\r\ntheme=dark ; kept\r\nlatin=caf\xe9\r\nsemi=a;b\r\n\r\n"
                 "[travel]   ; by --calibrate\r\nright_ms = 1000 ; first try\r\n"
                 "left_ms=\"2000\"\r\nnote=hand-timed\r\nup_ms=3000\r\ndown_ms=4000\r\n"
                 "[targets]\r\nzed=1, 2\r\nalice=\"3,4\"\r\n",
                 "\xef\xbb\xbf; my launcher\r\n"
                 "[window]\r\ntheme=dark ; kept\r\nlatin=caf\xe9\r\nsemi=a;b\r\n\r\n"
                 "[travel]   ; by --calibrate\r\nright_ms = 6300 ; first try\r\n"
                 "left_ms=6100\r\nnote=hand-timed\r\nup_ms=1200\r\ndown_ms=1000\r\n"
                 "[targets]\r\nzed=1, 2\r\nalice=\"3,4\"\r\n"},
             Row{"travel times the section lacks follow its last key", Save::Travel,
                 "[travel]\nnote=x\n\n; targets next\n[targets]\nzed=1,2",
                 "[travel]\nnote=x\n" + times + "\n; targets next\n[targets]\nzed=1,2"},
             Row{"a section the file lacks comes at its end", Save::Travel,
                 "[span]\npan_degrees=300", "[span]\npan_degrees=300\n\n[travel]\n" + times},
             Row{"after the file's blank line", Save::Travel, "a=b\n\n",
                 "a=b\n\n[travel]\n" + times},
             Row{"a new target follows the last one, in the section's last part", Save::Alice,
                 "[targets]\nzed=1,2\n[other]\nk=v\n[targets]\nmike=3,4\n; end\n",
                 "[targets]\nzed=1,2\n[other]\nk=v\n[targets]\nmike=3,4\nalice=120.5,10\n; end\n"},
             // The later line would hold the value in force.
             Row{"a target given twice keeps its first line only", Save::Alice,
                 "[targets]\nalice=1,2 ; old\nbob=3,4\nalice=5,6\n",
                 "[targets]\nalice=120.5,10 ; old\nbob=3,4\n"},
             Row{"a file of a byte-order mark alone keeps it", Save::Alice, "\xef\xbb\xbf",
                 "\xef\xbb\xbf[targets]\nalice=120.5,10\n"},
             Row{"added lines end as the file's do", Save::Alice, "[span]\r\npan_degrees=300\r\n",
                 "[span]\r\npan_degrees=300\r\n\r\n[targets]\r\nalice=120.5,10\r\n"},
         }) {
        renew();
        writeFile(row.before);
        const std::optional<SettingsError> error = row.save == Save::Travel
                                                       ? saveTravel(file(), Measured)
                                                       : saveTarget(file(), {"alice", 120.5, 10});
        ASSERT_EQ(error, std::nullopt) << row.what << ": " << settingsErrorText(*error);
        EXPECT_EQ(fileContent(), row.after) << row.what;
    }
}

TEST_F(WriteSettings, TargetKeepsTheOthers)
{
    writeFile("[other]\nkey=value\n[targets]\nzed=1,2\nmike=3,4\n");
    ASSERT_EQ(saveTarget(file(), {"alice", 120.5, 10}), std::nullopt);
    EXPECT_EQ(readBack().targets,
              (std::vector<NamedTarget>{{"zed", 1, 2}, {"mike", 3, 4}, {"alice", 120.5, 10}}));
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
             // The planner's bounds, 200 ms to 30 s.
             Row{[&] {
                     return saveTravel(file(), {6300ms, 6100ms, 199ms, 1000ms});
                 },
                 Kind::OutOfRange, "travel/up_ms", "199"},
             Row{[&] {
                     return saveTravel(file(), {6300ms, 6100ms, 1200ms, 30001ms});
                 },
                 Kind::OutOfRange, "travel/down_ms", "30001"},
         }) {
        const std::optional<SettingsError> error = row.save();
        ASSERT_TRUE(error.has_value()) << row.key;
        EXPECT_EQ(error->kind, row.kind) << settingsErrorText(*error);
        EXPECT_EQ(error->key, row.key) << settingsErrorText(*error);
        EXPECT_EQ(error->found, row.found) << settingsErrorText(*error);
        EXPECT_EQ(error->file, fileName()) << settingsErrorText(*error);
    }
    EXPECT_EQ(fileContent(), before);
}

// A file korvanel cannot read is not made worse: its faults stay where the user can see them.
TEST_F(WriteSettings, LeavesAFileWithFaultsAsItIs)
{
    for (const auto &[content, kind] : {
             std::pair{QByteArray("# notes\n[targets]\nbob: 1,2\n"), Kind::NotIni},
             std::pair{QByteArray("[targets]\nbob=1\n"), Kind::NotPanTilt},
         }) {
        renew();
        writeFile(content);
        const auto error = saveTarget(file(), {"alice", 1, 2});
        ASSERT_TRUE(error.has_value()) << content.toStdString();
        EXPECT_EQ(error->kind, kind) << settingsErrorText(*error);
        EXPECT_EQ(fileContent(), content);
    }
}

// A new file beside the old one, renamed over it: the old inode is never written to, the mode
// stays, and nothing else (the lock file) is left in the folder.
TEST_F(WriteSettings, ReplacesTheFileWhole)
{
    writeFile("[targets]\nbob=1,2\n");
    test::setMode(file(), 0640);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &before), 0);
    ASSERT_EQ(saveTarget(file(), {"alice", 3, 4}), std::nullopt);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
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
    EXPECT_EQ(error->why, SettingsError::Why::FolderNotWritable);
    EXPECT_EQ(fileContent(), before);
}

// A settings file kept elsewhere and linked stays linked.
TEST_F(WriteSettings, ALinkedFileStaysALink)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString real = configHome() + QLatin1String("/kept.conf");
    QFile kept(real);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("[targets]\nbob=1,2\n");
    kept.close();
    ASSERT_EQ(::symlink("../kept.conf", QFile::encodeName(file()).constData()), 0);

    ASSERT_EQ(saveTarget(file(), {"alice", 3, 4}), std::nullopt);
    struct stat link {};
    ASSERT_EQ(::lstat(QFile::encodeName(file()).constData(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[targets]\nbob=1,2\nalice=3,4\n");
}

// The folder would let the file be replaced, but its mode says to leave it.
TEST_F(WriteSettings, AReadOnlyFileIsAnError)
{
    writeFile("[targets]\nbob=1,2\n");
    const QByteArray before = fileContent();
    test::setMode(folder(), 0777);
    test::setMode(file(), 0444);
    for (const auto &save : std::vector<std::function<std::optional<SettingsError>()>>{
             [&] {
                 return saveTarget(file(), {"alice", 3, 4});
             },
             [&] { return saveTravel(file(), Measured); },
         }) {
        std::optional<SettingsError> error;
        {
            test::FilesAsNobody nobody;
            error = save();
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, Kind::Unwritable);
        EXPECT_EQ(settingsErrorText(*error), fileName() + ": cannot be written: it is read-only");
    }
    test::setMode(folder(), 0755);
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
    EXPECT_EQ(settingsErrorText(*error),
              fileName() + ": cannot create its folder: Permission denied");
}

} // namespace
} // namespace korvanel
