#pragma once

#include "WatchRules.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <string>

namespace korvanel {

// What a watch asks its CI, built once from the settings and the token.
struct CiTarget {
    WatchSource source;
    std::string api; // apiBase(): no '/' at its end
    std::string branch;
    std::string workflow;
    std::string token; // empty: none
};

// The request for the newest runs of the branch: GitHub's workflow runs (of `workflow` when
// set), GitLab's finished pipelines, Jenkins' last builds. `etag` goes as If-None-Match to
// GitHub only: GitLab has answered stale 304s.
QNetworkRequest runsRequest(const CiTarget &target, const QByteArray &etag);

// GitLab: the commit a pipeline built, for its author's email.
QNetworkRequest commitRequest(const CiTarget &target, const std::string &sha);

// The commits from the last green run's head to the failing one's (GitHub, GitLab).
QNetworkRequest compareRequest(const CiTarget &target, const std::string &green,
                               const std::string &red);

// Whether a commit id may go into a request's path: 7 to 64 hex digits.
bool isCommitId(const std::string &sha);

} // namespace korvanel
