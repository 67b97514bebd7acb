/*
 * Builds the HTTP requests a watch makes of GitHub, GitLab or Jenkins and sends nothing itself.
 * Each builder puts together a path and query, already percent-encoded where needed, and
 * requestTo() joins it to the target's API base and adds the headers for that kind of CI.
 * isCommitId() is the check to make on an id before it goes into a path.
 */
#include "CiRequests.h"

#include <QUrl>

namespace korvanel {

namespace {

// Encodes '/', '&' and '#' too, so a branch "fix/a&b" becomes "fix%2Fa%26b" and stays one value of
// the query.
QByteArray encoded(const std::string &text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text));
}

QNetworkRequest requestTo(const CiTarget &target, const QByteArray &pathAndQuery)
{
    // The path has to start with '/', as the API base ends without one. Strict mode gives an
    // invalid URL for malformed text instead of mending it.
    QNetworkRequest request(
        QUrl::fromEncoded(QByteArray::fromStdString(target.api) + pathAndQuery, QUrl::StrictMode));
    request.setRawHeader("User-Agent", "korvanel/" KORVANEL_VERSION);
    const QByteArray token = QByteArray::fromStdString(target.token);
    switch (target.source.kind) {
    case CiKind::GitHub:
        request.setRawHeader("Accept", "application/vnd.github+json");
        request.setRawHeader("X-GitHub-Api-Version", "2022-11-28");
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token);
        break;
    case CiKind::GitLab:
        if (!token.isEmpty())
            request.setRawHeader("PRIVATE-TOKEN", token);
        break;
    case CiKind::Jenkins:
        // Basic authentication carries user and password joined by a colon, and the token is
        // encoded as it stands, so it has to hold both.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Basic " + token.toBase64());
        break;
    }
    return request;
}

// The repository or project in the API's path.
QByteArray projectPath(const CiTarget &target)
{
    // GitHub reads owner and repository as two path segments, so their '/' stays. GitLab takes the
    // project as one segment: "group/app" goes as "group%2Fapp".
    if (target.source.kind == CiKind::GitHub)
        return "/repos/" + QByteArray::fromStdString(target.source.project);
    return "/projects/" + encoded(target.source.project);
}

} // namespace

QNetworkRequest runsRequest(const CiTarget &target, const QByteArray &etag)
{
    switch (target.source.kind) {
    case CiKind::GitHub: {
        const QByteArray runs = target.workflow.empty()
                                    ? QByteArray("/actions/runs")
                                    : "/actions/workflows/" + encoded(target.workflow) + "/runs";
        QNetworkRequest request =
            requestTo(target, projectPath(target) + runs + "?branch=" + encoded(target.branch) +
                                  "&per_page=20");
        // Without an etag the request is unconditional and gets a full answer.
        if (!etag.isEmpty())
            request.setRawHeader("If-None-Match", etag);
        return request;
    }
    case CiKind::GitLab:
        return requestTo(target, projectPath(target) + "/pipelines?ref=" + encoded(target.branch) +
                                     "&scope=finished&order_by=id&sort=desc&per_page=20");
    case CiKind::Jenkins:
        break;
    }
    // The tree parameter keeps the answer to the named fields, and {0,10} to the first ten builds.
    // Strict parsing refuses raw braces, hence the encoding. The branch is not sent to Jenkins.
    return requestTo(target,
                     "/api/json?tree=" + encoded("builds[number,result,url,culprits[id,fullName],"
                                                 "changeSets[items[authorEmail,commitId]]]{0,10}"));
}

QNetworkRequest commitRequest(const CiTarget &target, const std::string &sha)
{
    return requestTo(target, projectPath(target) + "/repository/commits/" + encoded(sha));
}

QNetworkRequest compareRequest(const CiTarget &target, const std::string &green,
                               const std::string &red)
{
    // GitHub wants both ids in one segment, "green...red", and GitLab wants them as two query
    // values.
    if (target.source.kind == CiKind::GitHub)
        return requestTo(target,
                         projectPath(target) + "/compare/" + encoded(green) + "..." + encoded(red));
    return requestTo(target, projectPath(target) + "/repository/compare?from=" + encoded(green) +
                                 "&to=" + encoded(red));
}

bool isCommitId(const std::string &sha)
{
    if (sha.size() < 7 || sha.size() > 64)
        return false;
    for (const char ch : sha)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')))
            return false;
    return true;
}

} // namespace korvanel
