#pragma once

#include "WatchAim.h"
#include "WatchEngine.h"

#include <string>

namespace korvanel {

// Where a watch looks, first on each of its lines: "github:acme/widgets main".
std::string watchPlaceText(const WatchSource &source, std::string_view branch);

// The line of a change, without a newline: `place` first, then the workflow, the run and
// what follows from it:
//   github:acme/widgets main: "CI" run 42 failed (commit 1a2b3c4 by alice@example.org):
//   aiming at alice, 1 shot
// `aiming` is for a failure, null otherwise. Everything the CI chose (names, emails, commits)
// is made safe to print.
std::string watchChangeText(const std::string &place, const WatchChange &change,
                            const Aiming *aiming);

// Why a poll failed, as the line of failed polls says it in brackets.
struct PollFault {
    enum class Kind {
        Status,    // an HTTP status that is no answer: `status`
        TimedOut,  // no whole answer within `seconds`
        TooLarge,  // a body larger than `bytes`
        Malformed, // an answer the watch cannot go by
        MovedAway, // a redirect to `where`, another origin
        NoAnswer,  // no answer at all: `detail` says why (the network library's words)
    };
    Kind kind = Kind::Status;
    int status = 0;
    long long seconds = 0;
    long long bytes = 0;
    std::string where = {};
    std::string detail = {};
};

// `place`: "3 polls refused (HTTP 503): next try in 4 min"; one poll "1 poll failed (...)".
std::string pollFailedText(const std::string &place, int failures, const PollFault &fault,
                           long long nextInSeconds);
// `place`: "the CI answers again".
std::string pollRecoveredText(const std::string &place);
// The CI refused the watch for good (401, 403, 404): the line it ends with 18 on.
std::string ciRefusedText(const std::string &place, int status);
// The status line between polls: "github:acme/widgets main: next poll in 42 s"; while one
// is under way: "github:acme/widgets main: polling".
std::string nextPollText(const std::string &place, long long seconds);
std::string pollingNowText(const std::string &place);
// A wait as a line says it: "45 s", "4 min", "1 h 5 min".
std::string waitText(long long seconds);

// The service could not take a shot: `why` is its reply's words or the bus's, `dropped`
// whether the rest of the transition's shots go too (the launcher is not there).
std::string shotNotTakenText(const std::string &target, const std::string &why, bool dropped);
// korvanel-watch started with anything but --watch.
std::string watchOnlyText();
// Nobody serves korvanel's name and nothing can start it: the watch starts `korvanel
// --service` itself, and says so when that fails.
std::string serviceStartFailedText(const std::string &program, const std::string &why);

} // namespace korvanel
