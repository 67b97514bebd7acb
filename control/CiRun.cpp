#include "CiRun.h"

#include <array>

namespace korvanel {

namespace {

struct Word {
    std::string_view word;
    RunColour colour;
};

// What each CI's conclusions mean; a word not here makes an answer malformed.
constexpr std::array GitHubConclusions{
    Word{"failure", RunColour::Red},
    Word{"timed_out", RunColour::Red},
    Word{"startup_failure", RunColour::Red},
    Word{"success", RunColour::Green},
    Word{"cancelled", RunColour::Uncoloured},
    Word{"skipped", RunColour::Uncoloured},
    Word{"neutral", RunColour::Uncoloured},
    Word{"stale", RunColour::Uncoloured},
    Word{"action_required", RunColour::Uncoloured},
};
constexpr std::array GitHubStatuses{"queued", "in_progress", "waiting", "requested", "pending"};
constexpr std::array GitLabStatuses{
    Word{"failed", RunColour::Red},
    Word{"success", RunColour::Green},
    Word{"canceled", RunColour::Uncoloured},
    Word{"skipped", RunColour::Uncoloured},
    Word{"manual", RunColour::Uncoloured},
    Word{"created", RunColour::Unfinished},
    Word{"waiting_for_resource", RunColour::Unfinished},
    Word{"preparing", RunColour::Unfinished},
    Word{"pending", RunColour::Unfinished},
    Word{"running", RunColour::Unfinished},
    Word{"scheduled", RunColour::Unfinished},
};
constexpr std::array JenkinsResults{
    Word{"FAILURE", RunColour::Red},          Word{"UNSTABLE", RunColour::Red},
    Word{"SUCCESS", RunColour::Green},        Word{"ABORTED", RunColour::Uncoloured},
    Word{"NOT_BUILT", RunColour::Uncoloured}, Word{"", RunColour::Unfinished},
};

template <std::size_t N>
std::optional<RunColour> colourIn(const std::array<Word, N> &words, std::string_view word)
{
    for (const Word &known : words)
        if (known.word == word)
            return known.colour;
    return std::nullopt;
}

} // namespace

std::optional<RunColour> runColour(CiKind kind, std::string_view status,
                                   std::string_view conclusion)
{
    switch (kind) {
    case CiKind::GitHub:
        if (status == "completed")
            return colourIn(GitHubConclusions, conclusion);
        for (const std::string_view going : GitHubStatuses)
            if (status == going)
                return RunColour::Unfinished;
        return std::nullopt;
    case CiKind::GitLab:
        return colourIn(GitLabStatuses, status);
    case CiKind::Jenkins:
        return colourIn(JenkinsResults, conclusion);
    }
    return std::nullopt;
}

bool isBot(const Author &author)
{
    constexpr std::string_view Bot = "[bot]";
    constexpr std::string_view NoReply = "@users.noreply.github.com";
    if (author.login.ends_with(Bot) || author.login == "web-flow")
        return true;
    const std::string_view email = author.email;
    return email.ends_with(NoReply) &&
           email.substr(0, email.size() - NoReply.size()).ends_with(Bot);
}

} // namespace korvanel
