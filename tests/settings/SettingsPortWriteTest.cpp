// Writing a launcher's own travel times into [travel PORT]: only that section's keys change,
// [travel] and the other ports stay as they were, and a port that is no port name writes
// nothing.
#include "SettingsFile.h"

#include "LauncherPort.h"
#include "SettingsFixture.h"
#include "SettingsWords.h"

#include <QDir>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using Kind = SettingsError::Kind;

// Saves travel times with saveTravel and then looks at the file twice over: as bytes, to see that
// nothing else moved, and through readBack, to see that the reader agrees. A third argument picks
// the [travel PORT] section; without one, or with an empty one, the times go to [travel]. Success
// is nullopt. The later tests cover refusals, for a bad port, for times out of range and for a
// file already at fault, and in each the file must stay as it was or not come into being.
const TravelTimes Measured{6300ms, 6100ms, 1200ms, 1000ms};
// Differs from Measured in each of the four values, so a section left alone cannot be mistaken for
// one that was written.
const TravelTimes Other{5000ms, 5100ms, 900ms, 800ms};

constexpr const char *Port = "usb-0000:00:14.0-2";

class WritePortSettings : public test::SettingsFixture {};

TEST_F(WritePortSettings, APortIntoANewFile)
{
    // Neither the file nor its folder exists yet, so the save has to make both.
    ASSERT_EQ(saveTravel(file(), Measured, Port), std::nullopt);
    // The exact bytes settle the layout of a new file: no blank line before the first section, and
    // the keys in the order right, left, up, down.
    EXPECT_EQ(fileContent(), "[travel usb-0000:00:14.0-2]\nright_ms=6300\nleft_ms=6100\n"
                             "up_ms=1200\ndown_ms=1000\n");
    // The plain travel times stay unset here: a port's times must not also become those of
    // [travel].
    KnownPositions expected;
    expected.portTravel = {{Port, Measured}};
    EXPECT_EQ(readBack(), expected);
}

// Only the values of the section written change; every other byte stays as it was.
TEST_F(WritePortSettings, ChangesOnlyTheLinesOfItsSection)
{
    struct Row {
        const char *what;
        const char *port; // empty: [travel]
        QByteArray before;
        QByteArray after;
    };
    // `times` is Measured as the file holds it, `other` is Other.
    const QByteArray times = "right_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n";
    const QByteArray other = "right_ms=5000\nleft_ms=5100\nup_ms=900\ndown_ms=800\n";
    // An update swaps the value and keeps what surrounds it: "right_ms = 1000 ; first try" becomes
    // "right_ms = 6300 ; first try", line ending included. A quoted value loses its quotes, so
    // left_ms="2000" becomes left_ms=6100. A section added at the end gets a blank line before it.
    // Where the section comes twice, the second left_ms=5200 is removed, as it would otherwise
    // override the 6100 written above it.
    for (const Row &row : {
             Row{"a new port's section comes at the file's end, after [travel]", "usb-1",
                 "[travel]\n" + other + "[targets]\nzed=1,2\n",
                 "[travel]\n" + other + "[targets]\nzed=1,2\n\n[travel usb-1]\n" + times},
             Row{"a port's section updated in place, among comments, CRLF lines, a byte-order "
                 "mark, bytes not UTF-8 and another port",
                 "usb-1",
                 "\xef\xbb\xbf; two launchers\r\n[travel usb-2]\r\nright_ms=5000\r\n"
                 "left_ms=5100\r\nup_ms=900\r\ndown_ms=800\r\n\r\n"
                 "[travel usb-1]   ; the left one\r\nright_ms = 1000 ; first try\r\n"
                 "left_ms=\"2000\"\r\nnote=caf\xe9\r\nup_ms=3000\r\ndown_ms=4000\r\n"
                 "[travel]\r\nright_ms=5000\r\nleft_ms=5100\r\nup_ms=900\r\ndown_ms=800\r\n",
                 "\xef\xbb\xbf; two launchers\r\n[travel usb-2]\r\nright_ms=5000\r\n"
                 "left_ms=5100\r\nup_ms=900\r\ndown_ms=800\r\n\r\n"
                 "[travel usb-1]   ; the left one\r\nright_ms = 6300 ; first try\r\n"
                 "left_ms=6100\r\nnote=caf\xe9\r\nup_ms=1200\r\ndown_ms=1000\r\n"
                 "[travel]\r\nright_ms=5000\r\nleft_ms=5100\r\nup_ms=900\r\ndown_ms=800\r\n"},
             Row{"[travel] updated, the ports' sections untouched", "",
                 "[travel usb-1]\n" + other +
                     "[travel]\nright_ms=1000\nleft_ms=2000\nup_ms=3000\n"
                     "down_ms=4000\n[travel usb-2]\n" +
                     other,
                 "[travel usb-1]\n" + other + "[travel]\n" + times + "[travel usb-2]\n" + other},
             Row{"[travel] added beside a port's", "", "[travel usb-1]\n" + other,
                 "[travel usb-1]\n" + other + "\n[travel]\n" + times},
             Row{"a port's times follow the last key of its section", "usb-1",
                 "[travel usb-1]\nnote=to do\n\n[targets]\nzed=1,2\n",
                 "[travel usb-1]\nnote=to do\n" + times + "\n[targets]\nzed=1,2\n"},
             // The later line would hold the value in force.
             Row{"a port's section given twice keeps the first line of each key", "usb-1",
                 "[travel usb-1]\n" + other + "[x]\nk=v\n[travel usb-1]\nleft_ms=5200\n",
                 "[travel usb-1]\n" + times + "[x]\nk=v\n[travel usb-1]\n"},
             // Sections that name no port are not korvanel's: they are kept and not written.
             Row{"sections that only look like a port's", "usb-1",
                 "[travel  usb-1]\nright_ms=fast\n[Travel usb-1]\nnote=x\n[travel x/y]\nup_ms=\n",
                 "[travel  usb-1]\nright_ms=fast\n[Travel usb-1]\nnote=x\n[travel x/y]\nup_ms=\n"
                 "\n[travel usb-1]\n" +
                     times},
         }) {
        // First of all, as file() and writeFile both follow the current folder.
        renew();
        writeFile(row.before);
        const std::optional<SettingsError> error = saveTravel(file(), Measured, row.port);
        // *error is reached just when the comparison fails, and then there is an error to print.
        ASSERT_EQ(error, std::nullopt) << row.what << ": " << settingsErrorText(*error);
        // Compared as bytes, since a read would not notice a lost comment, a changed line ending
        // or a moved section.
        EXPECT_EQ(fileContent(), row.after) << row.what;
    }
}

// Each launcher's times come back as saved, the plain ones apart, the ports where they were
// first written.
TEST_F(WritePortSettings, EachLaunchersTimesReadBack)
{
    // usb-2 is saved first and once more at the end with other times. It must keep its first place
    // and take its last values, giving usb-2 with Measured and then usb-1 with Other.
    ASSERT_EQ(saveTravel(file(), Other, "usb-2"), std::nullopt);
    ASSERT_EQ(saveTravel(file(), Other), std::nullopt);
    ASSERT_EQ(saveTravel(file(), Other, "usb-1"), std::nullopt);
    ASSERT_EQ(saveTravel(file(), Measured, "usb-2"), std::nullopt);
    KnownPositions expected;
    expected.travel = Other;
    expected.portTravel = {{"usb-2", Measured}, {"usb-1", Other}};
    EXPECT_EQ(readBack(), expected);
}

TEST_F(WritePortSettings, RefusesAPortThatIsNoPortName)
{
    // A file without faults, so that the port is the one possible reason for the refusal.
    const QByteArray before = "[travel]\nright_ms=1000\nleft_ms=2000\nup_ms=3000\ndown_ms=4000\n";
    const std::string tooLong(MaxPortLength + 1, 'p');
    // These would break the section's header or not be read back as a port. "usb-1]", a line break
    // and "[travel" would close the header early and open a second one. In the row with the NUL
    // the octal escape takes three digits, so its six characters are u, s, b, -, NUL and 1.
    for (const std::string &port : {
             std::string("x/y"),
             std::string("usb 1"),
             std::string(" usb-1"),
             std::string("usb-1]"),
             std::string("usb-1]\n[travel"),
             std::string("usb-1\r"),
             std::string("usb-\0001", 6),
             std::string("caf\xc3\xa9"),
             std::string("usb-1;x"),
             tooLong,
         }) {
        renew();
        writeFile(before);
        const std::optional<SettingsError> error = saveTravel(file(), Measured, port);
        ASSERT_TRUE(error.has_value()) << port;
        EXPECT_EQ(error->kind, Kind::BadPortName) << settingsErrorText(*error);
        EXPECT_EQ(error->file, fileName()) << settingsErrorText(*error);
        // Key and found value hold the port unchanged, control characters included; the check on
        // `found` below would fail on an escaped copy.
        EXPECT_EQ(error->key, "travel " + port) << settingsErrorText(*error);
        EXPECT_EQ(error->found, port) << settingsErrorText(*error);
        EXPECT_EQ(fileContent(), before) << port;
    }
}

// Refused before the file is touched: no folder is made for it either.
TEST_F(WritePortSettings, ABadPortMakesNoFile)
{
    const auto error = saveTravel(file(), Measured, "x/y");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(settingsErrorText(*error),
              fileName() + ": travel x/y: \"x/y\" is not a port name (1 to 63 letters, digits and "
                           ". _ : + -)");
    // The folder does not exist when the test starts, so one made before the port was checked
    // would show here.
    EXPECT_FALSE(QDir(folder()).exists());
}

// A time must lie within 200 to 30000 ms, the bounds the reader applies. Saving anything else
// would leave a file that the next read refuses.
TEST_F(WritePortSettings, RefusesTimesThatCouldNotBeReadBack)
{
    writeFile("[travel usb-1]\nright_ms=5000\nleft_ms=5100\nup_ms=900\ndown_ms=800\n");
    const QByteArray before = fileContent();
    // Each set has a single bad time, in a different direction: 0, then 199 just under the lower
    // bound, then 30001 just over the upper one. The error must name that key and give the number
    // as text.
    for (const auto &[travel, key, found] : {
             std::tuple{TravelTimes{6300ms, 0ms, 1200ms, 1000ms}, "travel usb-1/left_ms", "0"},
             std::tuple{TravelTimes{6300ms, 6100ms, 199ms, 1000ms}, "travel usb-1/up_ms", "199"},
             std::tuple{TravelTimes{6300ms, 6100ms, 1200ms, 30001ms}, "travel usb-1/down_ms",
                        "30001"},
         }) {
        // The loop stays in the same folder, so one comparison after it shows that none of the
        // three refusals changed the file.
        const std::optional<SettingsError> error = saveTravel(file(), travel, "usb-1");
        ASSERT_TRUE(error.has_value()) << key;
        EXPECT_EQ(error->kind, Kind::OutOfRange) << settingsErrorText(*error);
        EXPECT_EQ(error->key, key) << settingsErrorText(*error);
        EXPECT_EQ(error->found, found) << settingsErrorText(*error);
    }
    EXPECT_EQ(fileContent(), before);
}

// Another launcher's faulty times are not made worse: they stay where the user can see them.
TEST_F(WritePortSettings, LeavesAFileWithFaultsAsItIs)
{
    // Valid INI, but three of usb-2's four times are missing. Saving usb-1 therefore has to check
    // the sections it is not going to write as well.
    const QByteArray content = "[travel usb-2]\nright_ms=6300\n";
    writeFile(content);
    const auto error = saveTravel(file(), Measured, "usb-1");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, Kind::MissingKey) << settingsErrorText(*error);
    // The error names the other port's key, not the one being saved, and left_ms because it is the
    // first one missing.
    EXPECT_EQ(error->key, "travel usb-2/left_ms") << settingsErrorText(*error);
    EXPECT_EQ(fileContent(), content);
}

} // namespace
} // namespace korvanel
