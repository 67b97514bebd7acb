// Reading what the settings file keeps for each launcher: the travel times of [travel PORT],
// which faults in them are errors and what they name, the sections that only look like them,
// and the device of [launcher].
#include "SettingsFile.h"

#include "LauncherPort.h"
#include "SettingsFixture.h"
#include "SettingsWords.h"

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Kind = SettingsError::Kind;

// Feeds whole file contents through readContent and compares the outcome with a complete
// KnownPositions or with the fields of a SettingsError. The small builders below make both sides:
// section and portSection write the text, withPorts and withDevice the value expected from it.
// Comparing whole values means that a field set by mistake fails a row as much as one left out.
// The tables go from contents that read well, through sections to be passed over, to faults and
// their printed lines, and end with the device key.
class ReadPortSettings : public test::SettingsFixture {};

// The times run right, left, up, down. No two of the twelve values in these three sets are equal,
// so a swapped direction or a mixed-up section shows in the comparison.
const TravelTimes Plain{6300ms, 6100ms, 1200ms, 1000ms};
const TravelTimes Left{5000ms, 5100ms, 900ms, 800ms};
const TravelTimes Right{7000ms, 7100ms, 1300ms, 1400ms};

// "-2" sorts after "-1", so a file naming LeftPort first would come back reversed from a read that
// sorts its ports.
constexpr const char *LeftPort = "usb-0000:00:14.0-2";
constexpr const char *RightPort = "usb-0000:00:14.0-1";

// Writes the four keys in the order right, left, up, down: Left gives right_ms=5000, left_ms=5100,
// up_ms=900, down_ms=800, one to a line.
QByteArray timesOf(const TravelTimes &travel, const char *ending = "\n")
{
    const auto line = [&](const char *key, std::chrono::milliseconds ms) {
        return QByteArray(key) + '=' + QByteArray::number(ms.count()) + ending;
    };
    return line("right_ms", travel.right) + line("left_ms", travel.left) +
           line("up_ms", travel.up) + line("down_ms", travel.down);
}

QByteArray section(const char *name, const TravelTimes &travel)
{
    return '[' + QByteArray(name) + "]\n" + timesOf(travel);
}

// The joined name is a temporary that lives until the end of the full expression, long enough for
// section to copy it.
QByteArray portSection(const char *port, const TravelTimes &travel)
{
    return section((std::string("travel ") + port).c_str(), travel);
}

// Fields not given here keep their defaults, so a row also claims that the span, the shot, the
// targets and the device were left alone. Without `plain`, it claims that there are no [travel]
// times.
KnownPositions withPorts(std::vector<PortTravel> ports, std::optional<TravelTimes> plain = {})
{
    KnownPositions positions;
    positions.travel = plain;
    positions.portTravel = std::move(ports);
    return positions;
}

// nullopt stands for a file without the key, an empty string for a key with nothing after it. The
// two must stay apart.
KnownPositions withDevice(std::optional<std::string> device)
{
    KnownPositions positions;
    positions.device = std::move(device);
    return positions;
}

TEST_F(ReadPortSettings, GivesEachLaunchersTravelTimes)
{
    struct Row {
        const char *what;
        QByteArray content;
        KnownPositions expected;
    };
    // Exactly MaxPortLength characters, the last length accepted. One more is tried among the
    // sections that name no port.
    const std::string longest(MaxPortLength, 'p');
    for (const Row &row : {
             Row{"one launcher's own", portSection(LeftPort, Left), withPorts({{LeftPort, Left}})},
             // Ports that sort otherwise than they come, so that a sorted read shows.
             Row{"several, in the file's order, beside the plain times",
                 portSection(LeftPort, Left) + section("travel", Plain) +
                     portSection(RightPort, Right),
                 withPorts({{LeftPort, Left}, {RightPort, Right}}, Plain)},
             // A key given twice holds its last value; the port keeps its first place.
             Row{"a port's section given twice",
                 portSection(LeftPort, Right) + portSection(RightPort, Right) + "[travel " +
                     LeftPort + "]\nright_ms=5000\nleft_ms=5100\nup_ms=900\ndown_ms=800\n",
                 withPorts({{LeftPort, Left}, {RightPort, Right}})},
             Row{"a port's times split over two parts of its section",
                 QByteArray("[travel a]\nright_ms=5000\nleft_ms=5100\n[span]\npan_degrees=300\n"
                            "[travel a]\nup_ms=900\ndown_ms=800\n"),
                 [] {
                     // Left is put together from both parts: 5000 and 5100 come from the first,
                     // 900 and 800 from the second.
                     KnownPositions positions = withPorts({{"a", Left}});
                     // The [span] between the two parts is read as well, so the section that comes
                     // back does not swallow it.
                     positions.span.pan = 300;
                     return positions;
                 }()},
             Row{"comments, quotes, blanks and CRLF lines",
                 "[travel usb-1]   ; the left one\r\nright_ms = 5000 ; hand-timed\r\n"
                 "left_ms=\"5100\"\r\nnote=kept\r\nup_ms=900\r\n\r\ndown_ms=800\r\n",
                 withPorts({{"usb-1", Left}})},
             Row{"every character a port may hold, and the longest port",
                 portSection("a.b_c:d+e-F9", Left) + portSection(longest.c_str(), Right),
                 withPorts({{"a.b_c:d+e-F9", Left}, {longest, Right}})},
             // None of the four: no calibration yet, as for [travel].
             Row{"a port's section without travel times adds no launcher",
                 "[travel usb-1]\nnote=to calibrate\n[travel usb-2]\n" + section("travel", Plain),
                 withPorts({}, Plain)},
             Row{"ports differ by case", portSection("usb-A", Left) + portSection("usb-a", Right),
                 withPorts({{"usb-A", Left}, {"usb-a", Right}})},
         }) {
        const auto result = readContent(row.content);
        // The message is evaluated just when the assertion fails, which is when the variant does
        // hold a SettingsError. The std::get in it would throw otherwise.
        ASSERT_TRUE(std::holds_alternative<KnownPositions>(result))
            << row.what << ": " << settingsErrorText(std::get<SettingsError>(result));
        EXPECT_EQ(std::get<KnownPositions>(result), row.expected) << row.what;
    }
}

// A [travel ...] that names no port is a section korvanel does not own, as [Travel] is: it is
// not read, so the faults of its values are no error.
TEST_F(ReadPortSettings, LeavesSectionsThatNameNoPortAlone)
{
    // Four faults at once: no number, a time below the bound, an empty value and a missing
    // down_ms. Reading such a section as a port's would give an error whichever check came first.
    const QByteArray faulty = "right_ms=fast\nleft_ms=0\nup_ms=\n";
    // One character past the limit makes this a section that is not korvanel's, not an error.
    const std::string tooLong(MaxPortLength + 1, 'p');
    for (const QByteArray &name : {
             QByteArray("travel x/y"),
             QByteArray("travel usb 1"),
             QByteArray("travel  usb-1"),
             QByteArray("travel\tusb-1"),
             QByteArray("travelusb-1"),
             QByteArray("travel-usb-1"),
             QByteArray("Travel usb-1"),
             QByteArray("travel usb-1;x"),
             QByteArray("travel caf\xc3\xa9"),
             QByteArray("travel ../../etc"),
             "travel " + QByteArray::fromStdString(tooLong),
         }) {
        // The good [travel] comes after the odd section, so the row also shows that reading goes
        // on past it and that its keys do not leak into the plain times.
        const auto result = readContent('[' + name + "]\n" + faulty + section("travel", Plain));
        ASSERT_TRUE(std::holds_alternative<KnownPositions>(result))
            << name.toStdString() << ": " << settingsErrorText(std::get<SettingsError>(result));
        EXPECT_EQ(std::get<KnownPositions>(result), withPorts({}, Plain)) << name.toStdString();
    }
}

TEST_F(ReadPortSettings, NamesThePortSectionOfEachFault)
{
    struct Row {
        const char *what;
        QByteArray content;
        Kind kind;
        std::string key;
        std::string found;
    };
    // The other three times are present and in range, so right_ms alone can be at fault.
    const auto withRight = [](const char *right) {
        return "[travel usb-0000:00:14.0-2]\nright_ms=" + QByteArray(right) +
               "\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n";
    };
    const std::string right = "travel usb-0000:00:14.0-2/right_ms";
    // A set is checked for missing keys before its values are judged: in the last row right_ms=1
    // is below the bound of 200, yet the error names the absent left_ms. Of several missing keys
    // the first in the order right, left, up, down is named, so a lone up_ms gives right_ms.
    for (const Row &row : {
             Row{"three of four", "[travel usb-1]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\n",
                 Kind::MissingKey, "travel usb-1/down_ms", ""},
             Row{"a key in other case", "[travel usb-1]\nRight_ms=1\nleft_ms=1\nup_ms=1\n",
                 Kind::MissingKey, "travel usb-1/right_ms", ""},
             Row{"no number", withRight("fast"), Kind::NotANumber, right, "fast"},
             Row{"a fraction", withRight("6300.5"), Kind::NotANumber, right, "6300.5"},
             Row{"empty", withRight(""), Kind::NotANumber, right, ""},
             Row{"a value that names a type", withRight("@Variant(\\0\\0\\0\\x2)"),
                 Kind::NotANumber, right, "@Variant(\\0\\0\\0\\x2)"},
             Row{"zero", withRight("0"), Kind::OutOfRange, right, "0"},
             Row{"below the planner's bound", withRight("199"), Kind::OutOfRange, right, "199"},
             Row{"above it", withRight("30001"), Kind::OutOfRange, right, "30001"},
             Row{"beyond any integer", withRight("99999999999999999999"), Kind::OutOfRange, right,
                 "99999999999999999999"},
             // The last line of a key holds its value, in whichever part of the section.
             Row{"a later part of the section spoils a time",
                 portSection("usb-1", Left) + "[travel usb-1]\nleft_ms=0\n", Kind::OutOfRange,
                 "travel usb-1/left_ms", "0"},
             Row{"a later part of the section adds the first of four",
                 "[travel usb-1]\nnote=x\n[span]\npan_degrees=300\n[travel usb-1]\nup_ms=900\n",
                 Kind::MissingKey, "travel usb-1/right_ms", ""},
             // The first at fault: [travel], then the ports in the file's order, then the rest.
             Row{"[travel] before a port", "[travel usb-1]\nright_ms=1\n[travel]\nup_ms=1200\n",
                 Kind::MissingKey, "travel/right_ms", ""},
             Row{"the port the file names first",
                 "[travel usb-2]\nup_ms=1\n[travel usb-1]\nright_ms=1\n[travel usb-2]\n",
                 Kind::MissingKey, "travel usb-2/right_ms", ""},
             Row{"a port before the span", "[span]\npan_degrees=0\n[travel usb-1]\nup_ms=900\n",
                 Kind::MissingKey, "travel usb-1/right_ms", ""},
             Row{"a good port does not hide a bad one after it",
                 portSection("usb-1", Left) + "[travel usb-2]\nright_ms=1\n", Kind::MissingKey,
                 "travel usb-2/left_ms", ""},
         }) {
        const auto result = readContent(row.content);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << row.what;
        const SettingsError &error = std::get<SettingsError>(result);
        EXPECT_EQ(error.kind, row.kind) << row.what << ": " << settingsErrorText(error);
        // fileName() has to be asked after readContent, which moves to a new folder. A name taken
        // before the call would be the previous row's.
        EXPECT_EQ(error.file, fileName()) << row.what;
        // The key is the section's name as in the file, a slash, then the key. A missing key has
        // an empty `found`, as has a key without a value, so the kind tells the two apart.
        EXPECT_EQ(error.key, row.key) << row.what << ": " << settingsErrorText(error);
        EXPECT_EQ(error.found, row.found) << row.what << ": " << settingsErrorText(error);
    }
}

// The line a caller prints: the words of [travel], the section as the file writes it.
TEST_F(ReadPortSettings, ErrorLinesNameTheSection)
{
    // The second half of each pair leaves out the file's name, since its folder changes from row
    // to row. The comment after [travel usb-1] must not show up in the section that the message
    // names.
    for (const auto &[content, line] : {
             std::pair{QByteArray("[travel usb-0000:00:14.0-2]\nright_ms=6300\n"),
                       "travel usb-0000:00:14.0-2/left_ms: missing: the four travel times go "
                       "together; run korvanel --calibrate"},
             std::pair{QByteArray("[travel usb-1]  ; left\nright_ms=100\nleft_ms=6100\n"
                                  "up_ms=1200\ndown_ms=1000\n"),
                       "travel usb-1/right_ms: \"100\" must be 200 at least"},
             std::pair{QByteArray("[travel usb-1]\nright_ms=6300\nleft_ms=6100\nup_ms=1.2e3\n"
                                  "down_ms=1000\n"),
                       "travel usb-1/up_ms: \"1.2e3\" is not a whole number of milliseconds"},
         }) {
        // The content goes through the reader instead of a hand-made SettingsError, so the words
        // are tested together with the fields the reader fills in.
        const auto result = readContent(content);
        ASSERT_TRUE(std::holds_alternative<SettingsError>(result)) << content.toStdString();
        EXPECT_EQ(settingsErrorText(std::get<SettingsError>(result)), fileName() + ": " + line);
    }
}

// device= is kept as the file holds it: the caller judges it, and escapes it when it prints it.
TEST_F(ReadPortSettings, GivesTheDeviceAsWritten)
{
    struct Row {
        const char *what;
        QByteArray content;
        // nullopt when the file has no such key in [launcher], which is not the same as an empty
        // device.
        std::optional<std::string> device;
    };
    // Blanks around a bare value and a comment set off by a blank are dropped, while quotes keep
    // both: " usb 1 ; x " comes back with its blanks and its ';'. The row with the NUL gives
    // explicit lengths, because a plain character pointer would end there. An empty last line wins
    // over an earlier device, as any last line does.
    for (const Row &row : {
             Row{"a port", "[launcher]\ndevice=usb-0000:00:14.0-2\n", "usb-0000:00:14.0-2"},
             Row{"blanks and a comment around it", "[launcher]\ndevice =  usb-1   ; the left one\n",
                 "usb-1"},
             Row{"empty", "[launcher]\ndevice=\n", ""},
             Row{"blanks alone", "[launcher]\ndevice=   \t\n", ""},
             Row{"empty, then a comment", "[launcher]\ndevice= ; none yet\n", ""},
             Row{"empty in quotes", "[launcher]\ndevice=\"\"\n", ""},
             Row{"quoted, blanks and ';' kept", "[launcher]\ndevice=\" usb 1 ; x \"\n",
                 " usb 1 ; x "},
             Row{"escapes, bytes not UTF-8 and a path", "[launcher]\ndevice=\x1b[2J\xff\\n/dev/x\n",
                 "\x1b[2J\xff\\n/dev/x"},
             Row{"a NUL byte", QByteArray("[launcher]\ndevice=a\0b\n", 21), std::string("a\0b", 3)},
             Row{"a type's name is text too", "[launcher]\ndevice=@Variant(\\0\\x2)\n",
                 "@Variant(\\0\\x2)"},
             Row{"given twice: the last",
                 "[launcher]\ndevice=usb-1\n[x]\n[launcher]\ndevice=usb-2\n", "usb-2"},
             Row{"given twice, the last empty", "[launcher]\ndevice=usb-1\ndevice=\n", ""},
             Row{"CRLF lines", "[launcher]\r\ndevice=usb-1\r\n", "usb-1"},
             Row{"no device key", "[launcher]\nname=left\n", std::nullopt},
             Row{"another case", "[Launcher]\ndevice=usb-1\n[launcher]\nDevice=usb-2\n",
                 std::nullopt},
             Row{"in another section", "device=usb-0\n[travel]\ndevice=usb-1\n", std::nullopt},
         }) {
        const auto result = readContent(row.content);
        ASSERT_TRUE(std::holds_alternative<KnownPositions>(result))
            << row.what << ": " << settingsErrorText(std::get<SettingsError>(result));
        // The whole value is compared, so device= inside [travel] must neither count as the
        // launcher's device nor make the four travel times look begun.
        EXPECT_EQ(std::get<KnownPositions>(result), withDevice(row.device)) << row.what;
    }
}

} // namespace
} // namespace korvanel
