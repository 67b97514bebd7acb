#pragma once

#include "WatchSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

// What a completed run says of its workflow: red (it failed), green (it passed), or neither
// (cancelled, skipped, ...), which leaves the colour as it was. A run still going says nothing.
enum class RunColour { Unfinished, Red, Green, Uncoloured };

// The colour of a run as its CI words it: GitHub's `status` and `conclusion`, GitLab's
// pipeline `status` (`conclusion` unused), Jenkins' `result` as `conclusion` (empty while the
// build runs; `status` unused). None for a word the CI is not known to use: an answer that
// holds one is no answer to go by.
std::optional<RunColour> runColour(CiKind kind, std::string_view status,
                                   std::string_view conclusion);

// Someone a commit names: the author's email and the account's login, either may be empty.
struct Author {
    std::string email;
    std::string login;

    bool operator==(const Author &) const = default;
};

// One run of a workflow (a GitHub workflow run, a GitLab pipeline, a Jenkins build), as the
// watch goes by it.
struct CiRun {
    std::string workflow;      // which workflow: GitHub's workflow_id; empty for one line of runs
    std::string workflowName;  // as the lines name it ("CI")
    std::uint64_t id = 0;      // grows with each new run of the CI
    std::uint64_t attempt = 1; // a re-run of the same run has a higher attempt
    std::uint64_t number = 0;  // the number the CI shows people
    RunColour colour = RunColour::Unfinished;
    std::string headSha;
    Author author; // of the head commit: the one blamed by blame=head
    // Jenkins: the build's culprits (their ids as logins), whom blame=all blames.
    std::vector<Author> culprits;
};

// Whether `author` is a bot: a login ending in "[bot]", GitHub's "web-flow", or a bot's email
// at users.noreply.github.com.
bool isBot(const Author &author);

} // namespace korvanel
