// The watch's sections of the settings file: what they hold, the first key at fault, and the
// token file, which is read only when it is the user's alone.
#include "SettingsFixture.h"
#include "SettingsWords.h"
#include "WatchSettingsFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace korvanel {
namespace {

using Kind = SettingsError::Kind;
using Why = SettingsError::Why;

// The content is passed to watchSettingsIn separately, so the file need not exist. Its folder
// matters, though: a relative token_file is resolved against it.
const std::string File = "/home/u/.config/korvanel/korvanel.conf";

// Reads content that is expected to be good. On an error it records a failure and returns default
// settings, so the caller carries on; check an optional such as source before dereferencing it.
// given stands for a source from the command line.
WatchSettings settingsOf(const std::string &content,
                         const std::optional<WatchSource> &given = std::nullopt)
{
    auto read = watchSettingsIn(content, File, given);
    if (const auto *error = std::get_if<SettingsError>(&read)) {
        ADD_FAILURE() << settingsErrorText(*error);
        return {};
    }
    return std::get<WatchSettings>(read);
}

TEST(WatchSettings, TheDefaultsWithOnlyASource)
{
    const WatchSettings settings = settingsOf("[watch]\nsource=github:acme/widgets\n");
    // ASSERT, because the next line dereferences the optional, which is empty if settingsOf had to
    // fall back.
    ASSERT_TRUE(settings.source);
    EXPECT_EQ(*settings.source, (WatchSource{CiKind::GitHub, "acme/widgets"}));
    EXPECT_EQ(settings.branch, "main");
    EXPECT_EQ(settings.rules, WatchRules{});
    EXPECT_EQ(apiBase(settings), "https://api.github.com");
    // Without a token GitHub is polled once a 120 s at most.
    EXPECT_EQ(pollIntervalS(settings), AnonymousGitHubIntervalS);
}

TEST(WatchSettings, EveryKeyAsWritten)
{
    // Several values sit on the edge of what is allowed: interval_s=10 and max_people=9 are taken
    // here, while 9 and 10 are refused in the table of faults below. max_shots_per_hour=0 is a
    // valid value, not a missing one.
    const WatchSettings settings =
        settingsOf("[watch]\nsource=gitlab:g/sub/p\nbranch=release/2\nworkflow=ci.yml\n"
                   "api=https://git.example.org/api/v4/\ntoken_file=token\ninterval_s=10\n"
                   "blame=all\nmax_people=9\nshots=2\nfallback=carl\nmax_shots_per_hour=0\n"
                   "hours=Mon-Fri 09:00-18:00\n"
                   "[people]\nAlice@Example.org=alice\nbob-gh=bob\nc+d.e@x.org=carl\n");
    EXPECT_EQ(settings.branch, "release/2");
    EXPECT_EQ(settings.workflow, "ci.yml");
    // The slash at the end of the api value is dropped.
    EXPECT_EQ(apiBase(settings), "https://git.example.org/api/v4");
    EXPECT_EQ(pollIntervalS(settings), 10);
    EXPECT_EQ(settings.rules.blame, Blame::All);
    EXPECT_EQ(settings.rules.maxPeople, 9);
    EXPECT_EQ(settings.rules.shots, 2);
    EXPECT_EQ(settings.rules.fallback, "carl");
    EXPECT_EQ(settings.rules.maxShotsPerHour, 0);
    // The days are a bit mask: Mon-Fri sets the five low bits, 0x1f. The times are minutes since
    // midnight, so 09:00 is 540 and 18:00 is 1080.
    EXPECT_EQ(settings.rules.hours, (WatchHours{0x1f, 9 * 60, 18 * 60}));
    // Keys are lowered to one letter case and keep the order of the file. The + and dots in an
    // address are part of the key.
    const std::vector<Person> people{
        {"alice@example.org", "alice"}, {"bob-gh", "bob"}, {"c+d.e@x.org", "carl"}};
    EXPECT_EQ(settings.rules.people, people);
    // "token" has no folder of its own, so it is looked for beside the settings file, not in the
    // current directory.
    EXPECT_EQ(tokenFilePath(settings, File), "/home/u/.config/korvanel/token");
}

TEST(WatchSettings, TheCommandLinesSourceWinsAndAJobIsItsOwnApi)
{
    // "nonsense" would be refused as a source if it were used. A source that is given means the
    // file's one is not even judged.
    const WatchSettings settings = settingsOf(
        "[watch]\nsource=nonsense\n", WatchSource{CiKind::Jenkins, "http://127.0.0.1:8080/job/w/"});
    // For Jenkins, with no api key set, the base is the job's own address, again without its last
    // slash.
    EXPECT_EQ(apiBase(settings), "http://127.0.0.1:8080/job/w");
}

TEST(WatchSettings, PeopleInOtherLetterCasesAreOnePerson)
{
    const WatchSettings settings =
        settingsOf("[watch]\nsource=github:a/b\n[people]\nALICE=alice\nbob=bob\nalice=alys\n");
    // ALICE and alice become one entry: it keeps the place of the first line and takes the value
    // of the last, so alys comes before bob.
    const std::vector<Person> people{{"alice", "alys"}, {"bob", "bob"}};
    EXPECT_EQ(settings.rules.people, people);
    // The lookup ignores letter case too, so "Alice" finds the entry stored as "alice".
    EXPECT_EQ(targetOf(settings.rules.people, "", "Alice"), "alys");
}

// Each value a watch would not go by is refused, naming its key, before anything is sent.
TEST(WatchSettings, TheFirstKeyAtFaultIsNamed)
{
    // why stays Unknown for the kinds that need no further detail, so those rows leave it out.
    struct Row {
        std::string content;
        Kind kind;
        std::string key;
        Why why = Why::Unknown;
    };
    // Names a token file so that the 120 s minimum for GitHub without one does not apply, and the
    // interval rows meet the ordinary bounds. The expected faults are all in the text, so /t need
    // not exist.
    const std::string gh = "[watch]\nsource=github:a/b\ntoken_file=/t\n";
    for (const Row &row : {
             Row{"", Kind::NoSource, ""},
             Row{"[watch]\nsource=\n", Kind::NoSource, ""},
             Row{"[watch]\nsource=github:a\n", Kind::NotASource, "watch/source"},
             Row{gh + "interval_s=9\n", Kind::OutOfRange, "watch/interval_s", Why::AtLeast},
             Row{gh + "interval_s=3601\n", Kind::OutOfRange, "watch/interval_s", Why::AtMost},
             Row{gh + "interval_s=1m\n", Kind::NotANumber, "watch/interval_s", Why::WholeNumber},
             Row{gh + "interval_s=99999999999999999999\n", Kind::OutOfRange, "watch/interval_s",
                 Why::AtMost},
             // A token lets GitHub be polled more often; without one 120 s is the least.
             Row{"[watch]\nsource=github:a/b\ninterval_s=60\n", Kind::OutOfRange,
                 "watch/interval_s", Why::NoTokenGitHub},
             Row{gh + "max_people=0\n", Kind::OutOfRange, "watch/max_people", Why::MoreThanZero},
             Row{gh + "max_people=10\n", Kind::OutOfRange, "watch/max_people", Why::AtMost},
             Row{gh + "shots=10\n", Kind::OutOfRange, "watch/shots", Why::AtMost},
             Row{gh + "max_shots_per_hour=-1\n", Kind::OutOfRange, "watch/max_shots_per_hour",
                 Why::AtLeast},
             Row{gh + "max_shots_per_hour=100\n", Kind::OutOfRange, "watch/max_shots_per_hour",
                 Why::AtMost},
             Row{gh + "blame=HEAD\n", Kind::NotAChoice, "watch/blame", Why::Blame},
             Row{gh + "fallback=--home\n", Kind::BadTargetName, "watch/fallback"},
             Row{gh + "hours=9 to 5\n", Kind::NotHours, "watch/hours"},
             Row{gh + "hours=Mon-Fri 18:00-09:00\n", Kind::NotHours, "watch/hours"},
             Row{gh + "[people]\nalice@example.org=120,10\n", Kind::BadTargetName,
                 "people/alice@example.org"},
             Row{gh + "api=ftp://x.org\n", Kind::NotAUrl, "watch/api", Why::NotHttp},
             Row{gh + "api=https://\n", Kind::NotAUrl, "watch/api", Why::NotHttp},
             Row{gh + "api=https://u:p@x.org/api\n", Kind::NotAUrl, "watch/api", Why::UrlHasMore},
             Row{gh + "api=https://x.org/api?x=1\n", Kind::NotAUrl, "watch/api", Why::UrlHasMore},
             // Plain http goes to this machine only, however the host is spelled.
             Row{gh + "api=http://ci.example.org\n", Kind::NotAUrl, "watch/api",
                 Why::PlainHttpAway},
             Row{gh + "api=http://128.0.0.1\n", Kind::NotAUrl, "watch/api", Why::PlainHttpAway},
             Row{gh + "api=http://127.0.0.1.example.org\n", Kind::NotAUrl, "watch/api",
                 Why::PlainHttpAway},
             Row{gh + "api=http://localhost.\n", Kind::NotAUrl, "watch/api", Why::PlainHttpAway},
             Row{gh + "api=http://[::2]\n", Kind::NotAUrl, "watch/api", Why::PlainHttpAway},
             Row{"[watch]\nsource=jenkins:http://ci.example.org/job/w\n", Kind::NotAUrl,
                 "watch/source", Why::PlainHttpAway},
             Row{"[watch]\nsource=github:a/b\n[people\n", Kind::NotIni, ""},
         }) {
        // Kept in a variable because get_if returns a pointer into it, which has to stay valid for
        // the checks below.
        auto read = watchSettingsIn(row.content, File, std::nullopt);
        const auto *error = std::get_if<SettingsError>(&read);
        // Stops the test at the first row that is wrongly accepted, since there is no error to
        // look at.
        ASSERT_TRUE(error) << row.content;
        EXPECT_EQ(error->kind, row.kind) << row.content << settingsErrorText(*error);
        EXPECT_EQ(error->key, row.key) << row.content;
        EXPECT_EQ(error->why, row.why) << row.content;
    }
}

TEST(WatchSettings, PlainHttpToThisMachineIsAllowed)
{
    for (const char *api : {"http://127.0.0.1:8000", "http://127.255.1.2/api", "http://[::1]:80",
                            "http://LOCALHOST:9/x", "https://ci.example.org"}) {
        const auto read = watchSettingsIn(
            std::string("[watch]\nsource=gitlab:g/p\napi=") + api + "\n", File, std::nullopt);
        EXPECT_TRUE(std::holds_alternative<WatchSettings>(read)) << api;
    }
}

TEST(WatchSettings, ASourceOfTheCommandLineAtFaultIsTheCommandLines)
{
    // The file is empty, so the only source, and the only thing that can be at fault, is the one
    // given.
    auto read = watchSettingsIn("", File, WatchSource{CiKind::Jenkins, "http://ci.org/job/x"});
    const auto *error = std::get_if<SettingsError>(&read);
    ASSERT_TRUE(error);
    // The line names the option and the value as typed there. Naming the settings file would send
    // the user to a place where the value is not found.
    EXPECT_EQ(settingsErrorText(*error),
              "--watch: \"jenkins:http://ci.org/job/x\": plain http:// goes to this machine only "
              "(127.0.0.0/8, ::1, localhost); use https://; nothing was sent");
}

// The fixture's settings file doubles as the token file here: readTokenFile takes any path, so
// only the content and the mode matter.
class TokenFileTest : public test::SettingsFixture {
  protected:
    std::string writeToken(const QByteArray &content, unsigned mode)
    {
        // Written first and restricted after, since a mode such as 0400 would keep an ordinary
        // user from writing the content.
        writeFile(content);
        test::setMode(file(), mode);
        return fileName();
    }
};

TEST_F(TokenFileTest, TheFirstLineIsTheToken)
{
    struct Row {
        QByteArray content;
        std::string token;
    };
    // The newline is optional, spaces and a \r around the token are trimmed, and later lines are
    // ignored. A colon belongs to the token, so user:11aa22bb stays whole.
    for (const Row &row :
         {Row{"ghp_abc123\n", "ghp_abc123"}, Row{"ghp_abc123", "ghp_abc123"},
          Row{" tok \r\nsecond line\n", "tok"}, Row{"user:11aa22bb\n", "user:11aa22bb"}}) {
        renew();
        const auto token = readTokenFile(writeToken(row.content, 0600));
        ASSERT_TRUE(std::holds_alternative<std::string>(token)) << row.token;
        EXPECT_EQ(std::get<std::string>(token), row.token);
    }
    renew();
    // Stricter than 0600 is fine: the owner only has to be able to read it.
    EXPECT_TRUE(std::holds_alternative<std::string>(readTokenFile(writeToken("t\n", 0400))));
}

// A file group or others may read is refused, naming it and its mode; so is one that is not
// the user's, or no regular file. The token itself is never in the line.
TEST_F(TokenFileTest, AFileOthersMayReadIsRefused)
{
    // Any bit for group or others is enough, not only the read bit: 0601 and 0610 give no more
    // than execute, yet both are refused.
    for (const unsigned mode : {0644U, 0640U, 0604U, 0601U, 0610U}) {
        renew();
        const std::string path = writeToken("secret-token\n", mode);
        const auto token = readTokenFile(path);
        const auto *error = std::get_if<SettingsError>(&token);
        ASSERT_TRUE(error) << mode;
        EXPECT_EQ(error->kind, Kind::TokenFileUnsafe);
        EXPECT_EQ(error->mode, mode);
        const std::string line = settingsErrorText(*error);
        EXPECT_NE(line.find(path), std::string::npos) << line;
        // Looks for a part of the token, so that a shortened one in the message would be found as
        // well.
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }
    renew();
    // std::get throws if a token came back instead of an error, which also fails the test.
    const std::string line =
        settingsErrorText(std::get<SettingsError>(readTokenFile(writeToken("t\n", 0644))));
    EXPECT_EQ(line, fileName() +
                        ": not taken as the token file: it has mode 0644: group and others may "
                        "read it; chmod 600 it (0600 or stricter); nothing was sent");

    // Opening a folder for reading succeeds on POSIX systems, so it has to be told apart by its
    // type, not by a failed open.
    const auto folder = readTokenFile(configHome().toStdString());
    ASSERT_TRUE(std::holds_alternative<SettingsError>(folder));
    EXPECT_EQ(std::get<SettingsError>(folder).why, Why::Directory);
    // Giving a file to another user takes root's rights, so this part is skipped for everyone
    // else.
    if (::geteuid() == 0) {
        // Root runs the tests in CI: a file of another user's is refused as well.
        renew();
        const std::string path = writeToken("t\n", 0600);
        // The mode is a good 0600 and root can read the file anyway, so only the owner is left as
        // a reason to refuse it.
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        EXPECT_EQ(std::get<SettingsError>(readTokenFile(path)).why, Why::NotOwned);
    }
}

TEST_F(TokenFileTest, AFirstLineThatIsNoTokenIsRefused)
{
    // In order: an empty file, an empty first line, a space inside, a control character, a lone \r
    // and a line that is too long. The replace turns \r\n into \r, which does not end the line, so
    // "tok\rX-Injected: 1" is judged as one token and refused.
    for (const QByteArray &content :
         {QByteArray(""), QByteArray("\nsecond\n"), QByteArray("to ken\n"), QByteArray("tok\x01\n"),
          QByteArray("tok\r\nX-Injected: 1\n").replace("\r\n", "\r"), QByteArray(70000, 'a')}) {
        renew();
        const auto token = readTokenFile(writeToken(content, 0600));
        // Only the first 40 bytes go into the message, because the last content is 70000 long.
        ASSERT_TRUE(std::holds_alternative<SettingsError>(token)) << content.left(40).data();
        EXPECT_EQ(std::get<SettingsError>(token).why, Why::NoToken);
    }
    const auto missing = readTokenFile("/nonexistent/token");
    ASSERT_TRUE(std::holds_alternative<SettingsError>(missing));
    EXPECT_EQ(std::get<SettingsError>(missing).kind, Kind::TokenFileUnreadable);
    // The system's error number is kept in the error, so a missing file can be told from one that
    // may not be opened.
    EXPECT_EQ(std::get<SettingsError>(missing).error, ENOENT);
}

} // namespace
} // namespace korvanel
