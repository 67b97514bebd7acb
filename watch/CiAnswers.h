#pragma once

#include "CiRun.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

// The most runs one answer may list: the watch asks for 20 (10 of Jenkins'), so a longer list
// is no answer to the question asked.
inline constexpr std::size_t MaxRunsInAnswer = 100;
// The most commits a comparison is read for, before bots and max_people are left out.
inline constexpr std::size_t MaxCommitsInAnswer = 250;

// The runs of `branch` an answer of a `kind` CI lists, or none when the answer is malformed:
// not JSON, nesting too deep, a field missing or of the wrong type, a number that is no whole
// number, a conclusion the CI is not known to use, more than MaxRunsInAnswer runs. A
// malformed answer changes nothing. GitLab's pipelines name no author: each run's author is
// read from its commit (commitAuthor). Every string is kept as the CI sent it, for the words
// to make safe.
std::optional<std::vector<CiRun>> runsInAnswer(CiKind kind, const QByteArray &body,
                                               const std::string &branch);

// GitLab: the author of a commit from repository/commits/SHA; none when malformed.
std::optional<Author> commitAuthor(const QByteArray &body);

// The authors of a comparison, oldest commit first: GitHub's compare/A...B (`commits[]`),
// GitLab's repository/compare (`commits[]`). None when malformed.
std::optional<std::vector<Author>> comparedAuthors(CiKind kind, const QByteArray &body);

} // namespace korvanel
