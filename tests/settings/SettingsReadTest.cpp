// Reading the settings file: what each content yields, which faults are errors and what they
// name, and the files that cannot be read at all.
#include "SettingsFile.h"

#include "SettingsFixture.h"
#include "SettingsWords.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Kind = SettingsError::Kind;

class ReadSettings : public test::SettingsFixture {};

KnownPositions defaults()
{
    return KnownPositions{};
}

KnownPositions withTargets(std::vector<NamedTarget> targets)
{
    KnownPositions positions;
    positions.targets = std::move(targets);
    return positions;
}

const TravelTimes Measured{6300ms, 6100ms, 1200ms, 1000ms};

TEST_F(ReadSettings, GivesWhatTheFileSays)
{
    struct Row {
        const char *what;
        QByteArray content;
        KnownPositions expected;
    };
    KnownPositions everything;
    everything.travel = Measured;
    everything.span = {300, 60.5};
    everything.shot = 2500ms;
    everything.targets = {{"alice", 120, 10}, {"bob", 30.5, 0}};
    KnownPositions travelOnly;
    travelOnly.travel = Measured;
    KnownPositions wideSpan = withTargets({{"far", 350, 80}});
    wideSpan.span = {360, 90};

    for (const Row &row : {
             Row{"an empty file", "", defaults()},
             Row{"only comments", "; nothing yet\n\n# nor here\n", defaults()},
             Row{"a byte-order mark first", "\xef\xbb\xbf[targets]\nalice=1,2\n",
                 withTargets({{"alice", 1, 2}})},
             Row{"every section, with comments after sections and values",
                 "[travel]          ; written by --calibrate\n"
                 "right_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n"
                 "[span]\npan_degrees=300\ntilt_degrees=60.5\n"
                 "[fire]\nshot_ms=2500 ; one cycle\n"
                 "[targets]\nalice=120,10      ; PAN,TILT in degrees\nbob=30.5,0\n",
                 everything},
             Row{"travel alone keeps the default span and shot",
                 "[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n", travelOnly},
             Row{"spaces around '=' and the comma", "[targets]\nalice = 120 , 10\nbob=  30.5,0  \n",
                 withTargets({{"alice", 120, 10}, {"bob", 30.5, 0}})},
             Row{"a quoted PAN,TILT", "[targets]\nalice=\"120,10\"\nbob=\" 1 , 2 \"  ; quoted\n",
                 withTargets({{"alice", 120, 10}, {"bob", 1, 2}})},
             Row{"targets keep the file's order", "[targets]\nzed=1,1\nalice=2,2\nmike=3,3\n",
                 withTargets({{"zed", 1, 1}, {"alice", 2, 2}, {"mike", 3, 3}})},
             Row{"the order survives CRLF lines", "[targets]\r\nzed=1,1\r\nalice=2,2\r\n",
                 withTargets({{"zed", 1, 1}, {"alice", 2, 2}})},
             // The last line of a name holds its value; the first gives its place.
             Row{"a name given twice, and a section that comes back",
                 "[targets]\nzed=1,1\nalice=2,2\n[other]\nx=1\n[targets]\nzed=3,3\nbob=4,4\n",
                 withTargets({{"zed", 3, 3}, {"alice", 2, 2}, {"bob", 4, 4}})},
             Row{"travel times on the planner's bounds",
                 "[travel]\nright_ms=200\nleft_ms=30000\nup_ms=1200\ndown_ms=1000\n",
                 [] {
                     KnownPositions bounds;
                     bounds.travel = TravelTimes{200ms, 30000ms, 1200ms, 1000ms};
                     return bounds;
                 }()},
             Row{"targets on the stops", "[targets]\nhome=0,0\ncorner=270,45\n",
                 withTargets({{"home", 0, 0}, {"corner", 270, 45}})},
             Row{"a target within a span the file widens",
                 "[span]\npan_degrees=360\ntilt_degrees=90\n[targets]\nfar=350,80\n", wideSpan},
             Row{"names with every kind of character allowed, and case kept",
                 "[targets]\nAlice=1,1\nalice=2,2\nx-1_Y=3,3\n",
                 withTargets({{"Alice", 1, 1}, {"alice", 2, 2}, {"x-1_Y", 3, 3}})},
             Row{"sections and keys korvanel does not own, whatever their values hold",
                 "top=level\n[General]\nstyle=dark\n[window]\nx=10\nsemi=a;b\nlatin=caf\xe9\n"
                 "empty=\nodd=\"a\" b\"\npic=@Variant(\\0\\0\\0\\x45)\n[travel]\nnote=kept\n",
                 defaults()},
             // Keys are read as written: [Travel] is another section.
             Row{"a section in other case is not the one korvanel reads",
                 "[Travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n", defaults()},
         }) {
        const auto result = readContent(row.content);
        ASSERT_TRUE(std::holds_alternative<KnownPositions>(result))
            << row.what << ": " << settingsErrorText(std::get<SettingsError>(result));
        EXPECT_EQ(std::get<KnownPositions>(result), row.expected) << row.what;
    }
}

TEST_F(ReadSettings, NamesTheKeyAndTheValueOfEachFault)
{
    struct Row {
        QByteArray content;
        Kind kind;
        std::string key;
        std::string found;
    };
    const QByteArray threeTravel = "[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\n";
    const auto travelWithRight = [](const char *right) {
        return "[travel]\nright_ms=" + QByteArray(right) +
               "\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n";
    };
    const auto target = [](const char *line) { return "[targets]\n" + QByteArray(line) + "\n"; };

    for (const Row &row : {
             // The travel times come as a set of four.
             Row{threeTravel, Kind::MissingKey, "travel/down_ms", ""},
             Row{"[travel]\nup_ms=1200\n", Kind::MissingKey, "travel/right_ms", ""},
             Row{"[travel]\nRight_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n",
                 Kind::MissingKey, "travel/right_ms", ""},
             Row{travelWithRight("fast"), Kind::NotANumber, "travel/right_ms", "fast"},
             Row{travelWithRight("6300.5"), Kind::NotANumber, "travel/right_ms", "6300.5"},
             Row{travelWithRight("0x1000"), Kind::NotANumber, "travel/right_ms", "0x1000"},
             Row{travelWithRight("+6300"), Kind::NotANumber, "travel/right_ms", "+6300"},
             Row{travelWithRight(""), Kind::NotANumber, "travel/right_ms", ""},
             Row{travelWithRight("6,300"), Kind::NotANumber, "travel/right_ms", "6,300"},
             Row{travelWithRight("0"), Kind::OutOfRange, "travel/right_ms", "0"},
             Row{travelWithRight("-6300"), Kind::OutOfRange, "travel/right_ms", "-6300"},
             // The planner's bounds, 200 ms to 30 s.
             Row{travelWithRight("199"), Kind::OutOfRange, "travel/right_ms", "199"},
             Row{travelWithRight("100"), Kind::OutOfRange, "travel/right_ms", "100"},
             Row{travelWithRight("30001"), Kind::OutOfRange, "travel/right_ms", "30001"},
             Row{travelWithRight("60001"), Kind::OutOfRange, "travel/right_ms", "60001"},
             Row{travelWithRight("99999999999999999999"), Kind::OutOfRange, "travel/right_ms",
                 "99999999999999999999"},
             Row{travelWithRight("-99999999999999999999"), Kind::OutOfRange, "travel/right_ms",
                 "-99999999999999999999"},
             // A decimal comma makes a list, which is no number.
             Row{"[span]\npan_degrees=270,5\n", Kind::NotANumber, "span/pan_degrees", "270,5"},
             Row{"[span]\npan_degrees=nan\n", Kind::NotANumber, "span/pan_degrees", "nan"},
             Row{"[span]\npan_degrees=inf\n", Kind::NotANumber, "span/pan_degrees", "inf"},
             Row{"[span]\npan_degrees=1e999\n", Kind::NotANumber, "span/pan_degrees", "1e999"},
             // Degrees as --aim takes them: no exponent.
             Row{"[span]\npan_degrees=1e2\n", Kind::NotANumber, "span/pan_degrees", "1e2"},
             Row{"[span]\npan_degrees=0\n", Kind::OutOfRange, "span/pan_degrees", "0"},
             Row{"[span]\npan_degrees=-90\n", Kind::OutOfRange, "span/pan_degrees", "-90"},
             Row{"[span]\npan_degrees=361\n", Kind::OutOfRange, "span/pan_degrees", "361"},
             Row{"[span]\ntilt_degrees=steep\n", Kind::NotANumber, "span/tilt_degrees", "steep"},
             Row{"[span]\ntilt_degrees=180.5\n", Kind::OutOfRange, "span/tilt_degrees", "180.5"},
             Row{"[fire]\nshot_ms=3.5\n", Kind::NotANumber, "fire/shot_ms", "3.5"},
             // A ';' without a blank before it is no comment.
             Row{"[fire]\nshot_ms=2500;one cycle\n", Kind::NotANumber, "fire/shot_ms",
                 "2500;one cycle"},
             Row{"[fire]\nshot_ms=0\n", Kind::OutOfRange, "fire/shot_ms", "0"},
             Row{"[fire]\nshot_ms=10001\n", Kind::OutOfRange, "fire/shot_ms", "10001"},
             // Targets: PAN,TILT, two numbers, within the span.
             Row{target("alice=120"), Kind::NotPanTilt, "targets/alice", "120"},
             Row{target("alice="), Kind::NotPanTilt, "targets/alice", ""},
             Row{target("alice=1,2,3"), Kind::NotPanTilt, "targets/alice", "1,2,3"},
             Row{target("alice=left,up"), Kind::NotPanTilt, "targets/alice", "left,up"},
             Row{target("alice=120,"), Kind::NotPanTilt, "targets/alice", "120,"},
             Row{target("alice=\"120;10\""), Kind::NotPanTilt, "targets/alice", "120;10"},
             Row{target("alice=1e2,10"), Kind::NotPanTilt, "targets/alice", "1e2,10"},
             Row{target("alice=120,1E1"), Kind::NotPanTilt, "targets/alice", "120,1E1"},
             Row{target("alice=270.5,10"), Kind::OutsideSpan, "targets/alice", "270.5,10"},
             Row{target("alice=-1,10"), Kind::OutsideSpan, "targets/alice", "-1,10"},
             Row{target("alice=10,45.01"), Kind::OutsideSpan, "targets/alice", "10,45.01"},
             Row{"[span]\npan_degrees=90\n" + target("alice=100,10"), Kind::OutsideSpan,
                 "targets/alice", "100,10"},
             // Names korvanel would not save are refused when read too.
             Row{target("my target=1,2"), Kind::BadTargetName, "targets/my target", "my target"},
             Row{target("a/b=1,2"), Kind::BadTargetName, "targets/a/b", "a/b"},
             Row{target("1st=1,2"), Kind::BadTargetName, "targets/1st", "1st"},
             Row{target("-x=1,2"), Kind::BadTargetName, "targets/-x", "-x"},
             Row{target("abcdefghijklmnopqrstuvwxyz1234567=1,2"), Kind::BadTargetName,
                 "targets/abcdefghijklmnopqrstuvwxyz1234567", "abcdefghijklmnopqrstuvwxyz1234567"},
             // The first fault in the file's order is the one named.
             Row{target("zed=1\nalice=2"), Kind::NotPanTilt, "targets/zed", "1"},
         }) {
        const auto result = readContent(row.content);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << row.content.toStdString();
        const SettingsError &error = std::get<SettingsError>(result);
        EXPECT_EQ(error.kind, row.kind) << settingsErrorText(error);
        EXPECT_EQ(error.file, fileName()) << settingsErrorText(error);
        EXPECT_EQ(error.key, row.key) << settingsErrorText(error);
        EXPECT_EQ(error.found, row.found) << settingsErrorText(error);
    }
}

// The one line a caller prints: the file, the key, the value as found, what is wrong.
TEST_F(ReadSettings, ErrorLinesSayWhereAndWhat)
{
    struct Row {
        QByteArray content;
        std::string line; // after "FILE: "
    };
    for (const Row &row : {
             Row{"[travel]\nright_ms=6300\n",
                 "travel/left_ms: missing: the four travel times go together; run korvanel "
                 "--calibrate"},
             Row{"[fire]\nshot_ms=3.5s\n",
                 "fire/shot_ms: \"3.5s\" is not a whole number of milliseconds"},
             Row{"[span]\npan_degrees=270,5\n",
                 "span/pan_degrees: \"270,5\" is not a number of degrees (with '.' for a "
                 "fraction)"},
             Row{"[span]\ntilt_degrees=200\n", "span/tilt_degrees: \"200\" must be 180 at most"},
             Row{"[targets]\nalice=120\n",
                 "targets/alice: \"120\" is not PAN,TILT in degrees (e.g. 120,10)"},
             Row{"[targets]\nalice=300,10\n",
                 "targets/alice: \"300,10\" is outside the span: pan 0 to 270, tilt 0 to 45 "
                 "degrees"},
             Row{"[targets]\nbad\x1b[2Jname=1,2\n",
                 "targets/bad\\x1b[2Jname: \"bad\\x1b[2Jname\" is not a target name (a letter, "
                 "then letters, digits, '-' or '_'; 32 characters at most)"},
             Row{"[travel]\nright_ms=100\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n",
                 "travel/right_ms: \"100\" must be 200 at least"},
             Row{"[travel]\nright_ms=6300\nleft_ms=30001\nup_ms=1200\ndown_ms=1000\n",
                 "travel/left_ms: \"30001\" must be 30000 at most"},
             Row{"; note\n[travel]\nright_ms\n",
                 "not an INI file: line 3 is not a [section], a key=value, a comment (; or #) or "
                 "blank"},
         }) {
        const auto result = readContent(row.content);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << row.content.toStdString();
        EXPECT_EQ(settingsErrorText(std::get<SettingsError>(result)), fileName() + ": " + row.line);
    }
}

// The first line that is none of INI's is named, wherever it is.
TEST_F(ReadSettings, RefusesALineThatIsNoIni)
{
    for (const auto &[content, line] : {
             std::pair{QByteArray("[travel\nright_ms=6300\n"), "line 1"},
             std::pair{QByteArray("[travel] right_ms=6300\n"), "line 1"},
             std::pair{QByteArray("[travel];no blank before the comment\n"), "line 1"},
             std::pair{QByteArray("[targets]\n=1,2\n"), "line 2"},
             std::pair{QByteArray("\xef\xbb\xbf\xef\xbb\xbf[targets]\n"), "line 1"},
             std::pair{QByteArray("[window]\r\nno equals sign\r\n[targets]\r\nalice=1,2\r\n"),
                       "line 2"},
             std::pair{QByteArray("[targets]\nalice=1,2\nbob=2,3\n}\n"), "line 4"},
         }) {
        const auto result = readContent(content);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << content.toStdString();
        EXPECT_EQ(std::get<SettingsError>(result).kind, Kind::NotIni) << content.toStdString();
        EXPECT_EQ("line " + std::to_string(std::get<SettingsError>(result).line), line)
            << content.toStdString();
    }
}

// A value is text: nothing in the file makes an object, whatever type the text names. Where
// a number is wanted, it is no number.
TEST_F(ReadSettings, AValueIsNeverMoreThanText)
{
    const QByteArray pixmap = "@Variant(\\0\\0\\0\\x45\\0\\0\\0\\0\\x1\\0)";
    struct Row {
        QByteArray content;
        Kind kind;
        std::string key;
    };
    for (const Row &row : {
             Row{"[travel]\nright_ms=" + pixmap + "\nleft_ms=1\nup_ms=1\ndown_ms=1\n",
                 Kind::NotANumber, "travel/right_ms"},
             Row{"[span]\npan_degrees=" + pixmap + "\n", Kind::NotANumber, "span/pan_degrees"},
             Row{"[fire]\nshot_ms=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x64)\n", Kind::NotANumber,
                 "fire/shot_ms"},
             Row{"[targets]\nalice=" + pixmap + "\n", Kind::NotPanTilt, "targets/alice"},
             Row{"[targets]\nalice=@Point(120 10)\n", Kind::NotPanTilt, "targets/alice"},
         }) {
        const auto result = readContent(row.content);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << row.content.toStdString();
        const SettingsError &error = std::get<SettingsError>(result);
        EXPECT_EQ(error.kind, row.kind) << settingsErrorText(error);
        EXPECT_EQ(error.key, row.key) << settingsErrorText(error);
        EXPECT_EQ(error.found.substr(0, 1), "@") << settingsErrorText(error);
    }
}

// A file whose size says 0 may still hold lines: /proc's are read to their end, and are no
// settings file.
TEST_F(ReadSettings, AFileOfProcIsReadToItsEnd)
{
    for (const char *target : {"/proc/self/status", "/proc/cpuinfo"}) {
        renew();
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_EQ(::symlink(target, QFile::encodeName(file()).constData()), 0) << target;
        const auto result = readKnownPositions(file());
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << target;
        EXPECT_EQ(std::get<SettingsError>(result).kind, Kind::NotIni) << target;
        EXPECT_EQ(std::get<SettingsError>(result).line, 1) << target;
    }
}

TEST_F(ReadSettings, ManyTargetsComeInTheFileOrder)
{
    constexpr int Count = 20000;
    QByteArray content = "[targets]\n";
    std::vector<NamedTarget> expected;
    // Names that sort otherwise than they come, so that a sorted read shows.
    for (int i = Count; i > 0; --i) {
        const std::string name = "t" + std::to_string(i);
        content += QByteArray::fromStdString(name) + '=' + QByteArray::number(i % 270) + ",1\n";
        expected.push_back({name, static_cast<double>(i % 270), 1});
    }
    const auto result = readContent(content);
    ASSERT_TRUE(std::holds_alternative<KnownPositions>(result));
    EXPECT_EQ(std::get<KnownPositions>(result).targets, expected);
}

TEST_F(ReadSettings, MissingFileOrFolderGivesTheDefaults)
{
    EXPECT_EQ(std::get<KnownPositions>(readKnownPositions(file())), defaults());
    EXPECT_FALSE(QDir(folder()).exists()) << "reading must not make the folder";
}

TEST_F(ReadSettings, AFileThatCannotBeReadIsAnError)
{
    struct Row {
        const char *what;
        std::function<void()> makeIt;
        const char *below; // what is read below the settings file's path
        std::string detail;
    };
    const auto mkfifo = [this] {
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    };
    for (const Row &row : {
             Row{"a directory", [this] { ASSERT_TRUE(QDir().mkpath(file())); }, "",
                 "it is a directory"},
             // Reading it would wait for a writer.
             Row{"a named pipe", mkfifo, "", "it is not a regular file"},
             Row{"a path through a plain file", [this] { writeFile(""); }, "/korvanel.conf",
                 "Not a directory"},
             // Most likely something else given by mistake: it is not held in memory.
             Row{"a file larger than 16 MiB",
                 [this] { writeFile(QByteArray((16 << 20) + 1, '\n')); }, "",
                 "it is larger than 16 MiB, too large for a settings file"},
         }) {
        renew();
        row.makeIt();
        const auto result = readKnownPositions(file() + QLatin1String(row.below));
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << row.what;
        const SettingsError &error = std::get<SettingsError>(result);
        EXPECT_EQ(error.kind, Kind::Unreadable) << row.what;
        EXPECT_EQ(settingsReasonText(error), row.detail) << row.what;
    }
}

TEST_F(ReadSettings, AFileWithoutReadPermissionIsAnError)
{
    writeFile("[targets]\nalice=1,2\n");
    test::setMode(file(), 0200);
    test::FilesAsNobody nobody;
    const auto result = readKnownPositions(file());
    ASSERT_TRUE(std::holds_alternative<SettingsError>(result));
    EXPECT_EQ(std::get<SettingsError>(result).kind, Kind::Unreadable);
    EXPECT_EQ(std::get<SettingsError>(result).why, SettingsError::Why::SystemError);
    EXPECT_EQ(std::get<SettingsError>(result).error, EACCES);
}

} // namespace
} // namespace korvanel
