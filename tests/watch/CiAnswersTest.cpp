// The CIs' answers read into runs: what each one names, and every malformed answer refused
// whole rather than read in part.
#include "CiAnswers.h"
#include "CiRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace korvanel {
namespace {

// A well-formed, completed run that the tests bend one field at a time. The run number is the ID
// plus 1000, so a reader that mixes the two up is caught. The author's email and login sit in
// different objects, head_commit and actor, as the reader has to join them.
QJsonObject gitHubRun(int id, const char *conclusion, const char *branch = "main")
{
    return QJsonObject{
        {"id", id},
        {"run_attempt", 1},
        {"run_number", id + 1000},
        {"workflow_id", 7},
        {"name", "CI"},
        {"head_branch", branch},
        {"status", "completed"},
        {"conclusion", conclusion},
        {"head_sha", "1a2b3c4d"},
        {"html_url", "https://example.org/run"},
        {"head_commit", QJsonObject{{"author", QJsonObject{{"name", "A"}, {"email", "a@x.org"}}}}},
        {"actor", QJsonObject{{"login", "a-gh"}}},
    };
}

// Wraps runs in the envelope of GitHub's list answer, so a test can vary the runs while the rest
// stays valid.
QByteArray runsBody(const QJsonArray &runs)
{
    return QJsonDocument(QJsonObject{{"total_count", runs.size()}, {"workflow_runs", runs}})
        .toJson();
}

TEST(CiAnswers, GitHubRunsOfTheBranch)
{
    // A run still under way: it has no conclusion yet, and here no head commit either. Both are
    // JSON null, which must be accepted, unlike a value of the wrong type.
    QJsonObject going = gitHubRun(3, "");
    going["status"] = "in_progress";
    going["conclusion"] = QJsonValue::Null;
    going["head_commit"] = QJsonValue::Null;
    const auto runs = runsInAnswer(
        CiKind::GitHub,
        runsBody({gitHubRun(1, "failure"), gitHubRun(2, "success", "other"), going}), "main");
    ASSERT_TRUE(runs);
    // Three runs go in and two come out: the one on "other" is dropped without spoiling the
    // answer. The order is kept, so front is run 1 and back is run 3.
    ASSERT_EQ(runs->size(), 2U);
    const CiRun &first = runs->front();
    EXPECT_EQ(first.id, 1U);
    EXPECT_EQ(first.number, 1001U);
    // The workflow is told by its numeric ID, as text, and not by its display name "CI".
    EXPECT_EQ(first.workflow, "7");
    EXPECT_EQ(first.colour, RunColour::Red);
    EXPECT_EQ(first.author, (Author{"a@x.org", "a-gh"}));
    EXPECT_EQ(runs->back().colour, RunColour::Unfinished);
    // With no head commit the email stays empty, but the actor still gives the login.
    EXPECT_EQ(runs->back().author, (Author{"", "a-gh"}));
}

TEST(CiAnswers, JenkinsAndGitLab)
{
    // Build 12 has two changes by different people, to show which one counts; build 13 has a null
    // result because it is still running.
    const QByteArray builds = R"({"builds":[
        {"number":12,"result":"FAILURE","culprits":[{"id":"bob","fullName":"Bob"}],
         "changeSets":[{"items":[{"authorEmail":"x@y.org","commitId":"aaaaaaa"},
                                 {"authorEmail":"carl@y.org","commitId":"bbbbbbb"}]}]},
        {"number":13,"result":null,"culprits":[],"changeSets":[]}]})";
    const auto runs = runsInAnswer(CiKind::Jenkins, builds, "main");
    ASSERT_TRUE(runs);
    ASSERT_EQ(runs->size(), 2U);
    EXPECT_EQ(runs->front().author, (Author{"carl@y.org", "bob"}));
    // Culprits carry their ID alone: the full name is not taken, and the email stays empty.
    EXPECT_EQ(runs->front().culprits, (std::vector<Author>{{"", "bob"}}));
    EXPECT_EQ(runs->front().headSha, "bbbbbbb");
    EXPECT_EQ(runs->back().colour, RunColour::Unfinished);

    // GitLab answers with a bare array instead of an object around the list.
    const auto pipelines = runsInAnswer(
        CiKind::GitLab,
        R"([{"id":5,"status":"failed","sha":"abcdef1","ref":"main","user":{"username":"dee"}}])",
        "main");
    ASSERT_TRUE(pipelines);
    ASSERT_EQ(pipelines->size(), 1U);
    EXPECT_EQ(pipelines->front().author, (Author{"", "dee"}));
    // A pipeline names only a username, and a commit only an email. The two answers fill opposite
    // halves of an Author.
    EXPECT_EQ(commitAuthor(R"({"id":"abcdef1","author_email":"dee@x.org"})"),
              (Author{"dee@x.org", ""}));
}

TEST(CiAnswers, ComparedAuthorsInOrder)
{
    const auto authors = comparedAuthors(CiKind::GitHub, R"({"commits":[
        {"commit":{"author":{"email":"a@x.org"}},"author":{"login":"a"}},
        {"commit":{"author":{"email":"b@x.org"}},"author":null}]})");
    ASSERT_TRUE(authors);
    // A commit whose account is null keeps its place with an empty login; skipping it would lose
    // the only trace of its author.
    EXPECT_EQ(*authors, (std::vector<Author>{{"a@x.org", "a"}, {"b@x.org", ""}}));
}

// Each is refused whole: nothing of it changes a colour.
TEST(CiAnswers, MalformedAnswersAreNone)
{
    QJsonObject noId = gitHubRun(1, "failure");
    noId.remove("id");
    QJsonObject textId = gitHubRun(1, "failure");
    textId["id"] = "1";
    // JSON numbers arrive as doubles, so a fraction, a negative number or one beyond 64 bits has
    // to be caught before it is turned into an unsigned ID.
    QJsonObject fraction = gitHubRun(1, "failure");
    fraction["id"] = 1.5;
    QJsonObject negative = gitHubRun(1, "failure");
    negative["run_number"] = -1;
    QJsonObject huge = gitHubRun(1, "failure");
    huge["id"] = 1e300;
    QJsonObject badActor = gitHubRun(1, "failure");
    badActor["actor"] = 3;
    // Without a branch there is no telling whether the run belongs to "main", so it may not be
    // quietly dropped like a run of another branch.
    QJsonObject noBranch = gitHubRun(1, "failure");
    noBranch.remove("head_branch");
    // Far more runs than the 20 a request asks for.
    QJsonArray many;
    for (int i = 0; i < 10000; ++i)
        many.append(gitHubRun(i, "success"));
    // Nested 100000 levels deep, beyond what Qt's JSON parser accepts. It is tried both as the
    // whole answer and inside an otherwise proper envelope.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    for (const QByteArray &body : {
             QByteArray(),
             QByteArray("{"),
             QByteArray("null"),
             QByteArray("[]"),
             QByteArray(R"({"workflow_runs":{}})"),
             QByteArray(R"({"workflow_runs":[1]})"),
             runsBody({gitHubRun(1, "exploded")}),
             runsBody({noId}),
             runsBody({textId}),
             runsBody({fraction}),
             runsBody({negative}),
             runsBody({huge}),
             runsBody({badActor}),
             runsBody({noBranch}),
             runsBody(many),
             "{\"workflow_runs\":" + deep + "}",
             deep,
         }) {
        // Only the first 80 bytes are printed, since some bodies run to hundreds of thousands.
        EXPECT_FALSE(runsInAnswer(CiKind::GitHub, body, "main")) << body.left(80).data();
    }
    EXPECT_FALSE(runsInAnswer(CiKind::GitLab, R"({"id":1})", "main"));
    // A status or result outside the known words must refuse the answer, not pass as some default
    // colour. GitLab itself spells this one "canceled".
    EXPECT_FALSE(
        runsInAnswer(CiKind::GitLab, R"([{"id":1,"status":"cancelled","sha":"a"}])", "main"));
    EXPECT_FALSE(
        runsInAnswer(CiKind::Jenkins, R"({"builds":[{"number":1,"result":"BROKEN"}]})", "main"));
    EXPECT_FALSE(
        runsInAnswer(CiKind::Jenkins, R"({"builds":[{"number":1,"changeSets":[1]}]})", "main"));
    EXPECT_FALSE(comparedAuthors(CiKind::GitHub, R"({"commits":[{"commit":3}]})"));
}

// What the CI sends is kept as it is: the words make it safe to print, not the reader.
TEST(CiAnswers, NamesAreKeptAsSent)
{
    QJsonObject run = gitHubRun(1, "failure");
    // A sequence that clears a terminal, then a newline. Both must survive the trip through JSON
    // unchanged.
    run["name"] = "CI\u001b[2J\n";
    const auto runs = runsInAnswer(CiKind::GitHub, runsBody({run}), "main");
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->front().workflowName, "CI\x1b[2J\n");
}

// Leaves the workflow unset, which asks for the runs of all workflows. What the token holds
// depends on the CI: a bare token for GitHub and GitLab, "user:token" for Jenkins.
CiTarget targetOf(CiKind kind, const char *project, const char *api, const char *branch,
                  const char *token)
{
    CiTarget target;
    target.source.kind = kind;
    target.source.project = project;
    target.api = api;
    target.branch = branch;
    target.token = token;
    return target;
}

TEST(CiRequests, EachCiIsAskedAsItsApiSays)
{
    // The slash and the space in the branch must reach the query as %2F and %20. The encoded URL
    // is compared, since a decoded one would hide a missing escape.
    CiTarget github =
        targetOf(CiKind::GitHub, "acme/widgets", "https://api.github.com", "rel/1 x", "tok");
    QNetworkRequest request = runsRequest(github, "\"e1\"");
    EXPECT_EQ(
        request.url().toEncoded(),
        "https://api.github.com/repos/acme/widgets/actions/runs?branch=rel%2F1%20x&per_page=20");
    EXPECT_EQ(request.rawHeader("Authorization"), "Bearer tok");
    EXPECT_EQ(request.rawHeader("Accept"), "application/vnd.github+json");
    EXPECT_EQ(request.rawHeader("X-GitHub-Api-Version"), "2022-11-28");
    // The tag is sent back with its own quotes, which are part of an ETag's value.
    EXPECT_EQ(request.rawHeader("If-None-Match"), "\"e1\"");
    EXPECT_TRUE(request.rawHeader("User-Agent").startsWith("korvanel/"));
    github.workflow = "ci.yml";
    github.token.clear();
    // With an empty token or tag the header must be absent altogether, not present with an empty
    // value. A named workflow moves the request to that workflow's own path.
    request = runsRequest(github, {});
    EXPECT_EQ(request.url().path(), "/repos/acme/widgets/actions/workflows/ci.yml/runs");
    EXPECT_FALSE(request.hasRawHeader("Authorization"));
    EXPECT_FALSE(request.hasRawHeader("If-None-Match"));

    const CiTarget gitlab =
        targetOf(CiKind::GitLab, "g/sub/p", "https://gitlab.com/api/v4", "main", "glpat");
    request = runsRequest(gitlab, "\"e1\"");
    // The project path has to be a single segment, so its slashes are encoded too: g/sub/p becomes
    // g%2Fsub%2Fp.
    EXPECT_EQ(request.url().toEncoded(),
              "https://gitlab.com/api/v4/projects/g%2Fsub%2Fp/pipelines?ref=main&scope=finished&"
              "order_by=id&sort=desc&per_page=20");
    EXPECT_EQ(request.rawHeader("PRIVATE-TOKEN"), "glpat");
    // The tag was passed in but is not sent: only the GitHub request is made conditional here.
    EXPECT_FALSE(request.hasRawHeader("If-None-Match"));
    EXPECT_FALSE(request.hasRawHeader("Authorization"));

    const CiTarget jenkins =
        targetOf(CiKind::Jenkins, "https://ci.org/job/w", "https://ci.org/job/w", "", "me:api");
    request = runsRequest(jenkins, {});
    EXPECT_EQ(request.url().path(), "/job/w/api/json");
    // Decoded before comparing, so the test does not depend on which brackets and braces Qt
    // chooses to escape. The closing {0,10} limits the answer to ten builds.
    EXPECT_EQ(QUrl::fromPercentEncoding(request.url().query(QUrl::FullyEncoded).toUtf8()),
              "tree=builds[number,result,url,culprits[id,fullName],changeSets[items[authorEmail,"
              "commitId]]]{0,10}");
    EXPECT_EQ(request.rawHeader("Authorization"), "Basic " + QByteArray("me:api").toBase64());

    // Seven hex digits are enough and six are not. Dots, slashes and question marks are refused,
    // as in a URL they would change the path or start a query.
    EXPECT_TRUE(isCommitId("1a2b3c4"));
    EXPECT_FALSE(isCommitId("1a2b3c"));
    EXPECT_FALSE(isCommitId("../../x"));
    EXPECT_FALSE(isCommitId("1a2b3c4?x"));
}

} // namespace
} // namespace korvanel
