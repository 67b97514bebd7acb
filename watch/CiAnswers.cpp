/*
 * Turns the JSON answers of three kinds of CI into runs and authors, and gives up the whole answer
 * once a part it reads has the wrong shape. runsInAnswer() finds the list in the body, hands each
 * entry to the reader for its CI and gathers the results; commitAuthor() and comparedAuthors()
 * read people from commits in the same strict way. The small readers at the top carry the rule the
 * rest leans on: none means malformed, while an empty value means a field that may be null or
 * missing was so. No state is kept between calls.
 */
#include "CiAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace korvanel {

namespace {

// JSON numbers are doubles: a whole number is exact up to 2^53.
constexpr double MaxExactWhole = 9007199254740992.0;

std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Gives none for a negative, fractional or too large number, so the cast at the end cannot
// overflow or drop a part: 7.0 gives 7, while 7.5 and -1 give none. The range test is negated as a
// whole so that a NaN would fail it too.
std::optional<std::uint64_t> wholeOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0 && number <= MaxExactWhole) || std::floor(number) != number)
        return std::nullopt;
    return static_cast<std::uint64_t>(number);
}

// A string, or empty for null or a missing key; none for any other type.
std::optional<std::string> textOf(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::string();
    if (!value.isString())
        return std::nullopt;
    return value.toString().toStdString();
}

// Null and a missing key both give none here, unlike in textOf(); an empty string still passes.
std::optional<std::string> requiredText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString().toStdString();
}

// An object, or an empty one for null or a missing key.
std::optional<QJsonObject> optionalObject(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QJsonObject();
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

std::optional<CiRun> gitHubRun(const QJsonObject &object)
{
    CiRun run;
    const auto id = wholeOf(object.value(QLatin1String("id")));
    const auto number = wholeOf(object.value(QLatin1String("run_number")));
    const auto workflow = wholeOf(object.value(QLatin1String("workflow_id")));
    const QJsonValue attemptValue = object.value(QLatin1String("run_attempt"));
    // A missing attempt counts as 1. One that is there but null or not a whole number still
    // refuses the run.
    const auto attempt =
        attemptValue.isUndefined() ? std::optional<std::uint64_t>(1) : wholeOf(attemptValue);
    const auto name = requiredText(object, "name");
    const auto status = requiredText(object, "status");
    // GitHub leaves the conclusion null until a run has completed, so it may be empty here;
    // runColour() judges it together with the status.
    const auto conclusion = textOf(object.value(QLatin1String("conclusion")));
    const auto sha = requiredText(object, "head_sha");
    const auto commit = optionalObject(object.value(QLatin1String("head_commit")));
    const auto actor = optionalObject(object.value(QLatin1String("actor")));
    if (!id || !number || !workflow || !attempt || !name || !status || !conclusion || !sha ||
        !commit || !actor)
        return std::nullopt;
    // Emptiness passes down the levels: with head_commit null, commit is an empty object, so
    // author is one too and the email ends up empty. The run is still accepted.
    const auto author = optionalObject(commit->value(QLatin1String("author")));
    if (!author)
        return std::nullopt;
    const auto email = textOf(author->value(QLatin1String("email")));
    const auto login = textOf(actor->value(QLatin1String("login")));
    // Words that runColour() has no colour for refuse the run, and with it the whole answer.
    const auto colour = runColour(CiKind::GitHub, *status, *conclusion);
    if (!email || !login || !colour)
        return std::nullopt;
    run.workflow = std::to_string(*workflow);
    run.workflowName = *name;
    run.id = *id;
    run.attempt = *attempt;
    run.number = *number;
    run.colour = *colour;
    run.headSha = *sha;
    run.author = {*email, *login};
    return run;
}

// The id doubles as the run's number, and workflow and attempt keep the defaults of CiRun. Only
// the login is filled in for the author; the email stays empty until it is read from the commit.
std::optional<CiRun> gitLabRun(const QJsonObject &object)
{
    const auto id = wholeOf(object.value(QLatin1String("id")));
    const auto status = requiredText(object, "status");
    const auto sha = requiredText(object, "sha");
    const auto user = optionalObject(object.value(QLatin1String("user")));
    if (!id || !status || !sha || !user)
        return std::nullopt;
    const auto login = textOf(user->value(QLatin1String("username")));
    const auto colour = runColour(CiKind::GitLab, *status, {});
    if (!login || !colour)
        return std::nullopt;
    CiRun run;
    run.workflowName = "pipeline";
    run.id = *id;
    run.number = *id;
    run.colour = *colour;
    run.headSha = *sha;
    run.author = {{}, *login};
    return run;
}

// The build number fills both id and number. Jenkins gives a null result while a build is still
// going; that reaches runColour() as empty text, with an empty status beside it.
std::optional<CiRun> jenkinsRun(const QJsonObject &object)
{
    const auto number = wholeOf(object.value(QLatin1String("number")));
    const auto result = textOf(object.value(QLatin1String("result")));
    if (!number || !result)
        return std::nullopt;
    const auto colour = runColour(CiKind::Jenkins, {}, *result);
    if (!colour)
        return std::nullopt;
    CiRun run;
    run.workflowName = "build";
    run.id = *number;
    run.number = *number;
    run.colour = *colour;
    // The last change's author, then the first culprit.
    const QJsonValue sets = object.value(QLatin1String("changeSets"));
    // A missing list is allowed: toArray() then gives an empty array and the loop does not run.
    // Null is refused, being neither undefined nor an array.
    if (!sets.isUndefined() && !sets.isArray())
        return std::nullopt;
    for (const QJsonValue &set : sets.toArray()) {
        const QJsonValue items = set.toObject().value(QLatin1String("items"));
        // toObject() gives an empty object for a value of another type, so reading items before
        // this test does no harm; the test then refuses the entry. The loops below rely on the
        // same order.
        if (!set.isObject() || (!items.isUndefined() && !items.isArray()))
            return std::nullopt;
        for (const QJsonValue &item : items.toArray()) {
            const auto email = textOf(item.toObject().value(QLatin1String("authorEmail")));
            const auto commit = textOf(item.toObject().value(QLatin1String("commitId")));
            if (!item.isObject() || !email || !commit)
                return std::nullopt;
            // Each item overwrites the one before, so the last item of the last set stands: sets
            // of a, b and then c leave c. Email and commit come from the same item, so they belong
            // together.
            run.author.email = *email;
            run.headSha = *commit;
        }
    }
    const QJsonValue culprits = object.value(QLatin1String("culprits"));
    if (!culprits.isUndefined() && !culprits.isArray())
        return std::nullopt;
    const QJsonArray list = culprits.toArray();
    // Exactly 250 culprits still pass; 251 refuse the build.
    if (static_cast<std::size_t>(list.size()) > MaxCommitsInAnswer)
        return std::nullopt;
    for (const QJsonValue &culprit : list) {
        const auto id = textOf(culprit.toObject().value(QLatin1String("id")));
        if (!culprit.isObject() || !id)
            return std::nullopt;
        run.culprits.push_back({{}, *id});
    }
    // The change items give no login, so it comes from the culprits; without any, it keeps its
    // default.
    if (!run.culprits.empty())
        run.author.login = run.culprits.front().login;
    return run;
}

} // namespace

std::optional<std::vector<CiRun>> runsInAnswer(CiKind kind, const QByteArray &body,
                                               const std::string &branch)
{
    QJsonArray list;
    // GitLab answers with a bare array, the other two with an object that holds the list under a
    // key of their own.
    if (kind == CiKind::GitLab) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(body, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        list = document.array();
    } else {
        const std::optional<QJsonObject> root = objectOf(body);
        if (!root)
            return std::nullopt;
        const QJsonValue runs =
            root->value(QLatin1String(kind == CiKind::GitHub ? "workflow_runs" : "builds"));
        if (!runs.isArray())
            return std::nullopt;
        list = runs.toArray();
    }
    // The limit counts what the CI listed, before runs of other branches are dropped.
    if (static_cast<std::size_t>(list.size()) > MaxRunsInAnswer)
        return std::nullopt;
    std::vector<CiRun> runs;
    for (const QJsonValue &value : list) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        std::optional<CiRun> run = kind == CiKind::GitHub   ? gitHubRun(object)
                                   : kind == CiKind::GitLab ? gitLabRun(object)
                                                            : jenkinsRun(object);
        // One unreadable entry refuses the whole answer, so a caller never gets a list with silent
        // gaps.
        if (!run)
            return std::nullopt;
        // The API was asked for the branch; a run of another is not taken on its word.
        if (kind == CiKind::GitHub) {
            const auto headBranch = requiredText(object, "head_branch");
            if (!headBranch)
                return std::nullopt;
            // Skipped, not refused. The run has already been parsed by now, so a malformed run of
            // another branch still refuses the answer.
            if (*headBranch != branch)
                continue;
        }
        runs.push_back(std::move(*run));
    }
    // An empty vector is a valid result: the list was empty or held no run of the branch. Callers
    // must tell it from none.
    return runs;
}

// A missing or null email gives an Author with both fields empty, not none; none is kept for a
// malformed body or an email of the wrong type.
std::optional<Author> commitAuthor(const QByteArray &body)
{
    const std::optional<QJsonObject> root = objectOf(body);
    if (!root)
        return std::nullopt;
    const auto email = textOf(root->value(QLatin1String("author_email")));
    if (!email)
        return std::nullopt;
    return Author{*email, {}};
}

// Gives one entry for each commit, in the order listed, so someone with three commits appears
// three times. Each kind but GitLab is read in GitHub's form.
std::optional<std::vector<Author>> comparedAuthors(CiKind kind, const QByteArray &body)
{
    const std::optional<QJsonObject> root = objectOf(body);
    if (!root)
        return std::nullopt;
    const QJsonValue commits = root->value(QLatin1String("commits"));
    if (!commits.isArray() ||
        static_cast<std::size_t>(commits.toArray().size()) > MaxCommitsInAnswer)
        return std::nullopt;
    std::vector<Author> authors;
    for (const QJsonValue &value : commits.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject commit = value.toObject();
        if (kind == CiKind::GitLab) {
            const auto email = textOf(commit.value(QLatin1String("author_email")));
            if (!email)
                return std::nullopt;
            authors.push_back({*email, {}});
            continue;
        }
        const auto inner = optionalObject(commit.value(QLatin1String("commit")));
        // GitHub names two authors: commit.author is what git recorded and holds the email, while
        // the outer author is the account and holds the login. The account is null when GitHub can
        // match none to the commit, which leaves the login empty.
        const auto account = optionalObject(commit.value(QLatin1String("author")));
        if (!inner || !account)
            return std::nullopt;
        const auto author = optionalObject(inner->value(QLatin1String("author")));
        if (!author)
            return std::nullopt;
        const auto email = textOf(author->value(QLatin1String("email")));
        const auto login = textOf(account->value(QLatin1String("login")));
        if (!email || !login)
            return std::nullopt;
        authors.push_back({*email, *login});
    }
    return authors;
}

} // namespace korvanel
