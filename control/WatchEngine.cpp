/*
 * Compares the completed runs of each poll with what is remembered per workflow and reports the
 * changes of colour. Runs are taken from oldest to newest, and each workflow's track holds the
 * mark of its newest run taken, its colour and its last green commit. The first poll only fills
 * the tracks and reports where each coloured workflow stands.
 */
#include "WatchEngine.h"

#include <algorithm>
#include <tuple>

namespace korvanel {

namespace {

bool completed(const CiRun &run)
{
    return run.colour != RunColour::Unfinished;
}

bool older(const CiRun &a, const CiRun &b)
{
    // By id, then attempt: run 7 attempt 2 is newer than run 7 attempt 1 but older than run 8
    // attempt 1.
    return std::tie(a.id, a.attempt) < std::tie(b.id, b.attempt);
}

// The completed runs, oldest first.
std::vector<const CiRun *> completedRuns(const std::vector<CiRun> &runs)
{
    std::vector<const CiRun *> done;
    // The pointers lead into `runs`, so the result must not outlive it.
    for (const CiRun &run : runs)
        if (completed(run))
            done.push_back(&run);
    std::stable_sort(done.begin(), done.end(),
                     [](const CiRun *a, const CiRun *b) { return older(*a, *b); });
    return done;
}

} // namespace

std::vector<WatchChange> WatchEngine::baseline(const std::vector<CiRun> &runs)
{
    std::vector<WatchChange> changes;
    std::map<std::string, const CiRun *> coloured;
    for (const CiRun *run : completedRuns(runs)) {
        Track &track = tracks_[run->workflow];
        // The mark moves for an uncoloured run as well, so a later poll does not take it again.
        track.id = run->id;
        track.attempt = run->attempt;
        if (run->colour == RunColour::Uncoloured)
            continue;
        track.colour = run->colour;
        if (run->colour == RunColour::Green)
            track.greenSha = run->headSha;
        // Runs come oldest first, so the newest coloured run of a workflow is the one left here.
        coloured[run->workflow] = run;
    }
    for (const auto &[workflow, run] : coloured)
        changes.push_back({run->colour == RunColour::Red ? WatchChange::Kind::FailingAtStart
                                                         : WatchChange::Kind::PassingAtStart,
                           *run,
                           {},
                           false});
    return changes;
}

std::vector<WatchChange> WatchEngine::take(const std::vector<CiRun> &runs)
{
    if (!started_) {
        started_ = true;
        return baseline(runs);
    }
    std::vector<WatchChange> changes;
    for (const CiRun *run : completedRuns(runs)) {
        Track &track = tracks_[run->workflow];
        // A new track starts at 0 and 0 without a colour, so a workflow first met after the
        // baseline passes here, and a red run of it is Failed with an empty greenSha.
        if (std::tie(run->id, run->attempt) <= std::tie(track.id, track.attempt))
            continue;
        track.id = run->id;
        track.attempt = run->attempt;
        // One poll can hold several changes: red, green, red after a green track gives Failed,
        // Fixed, Failed, and only the first Failed is marked as fixed since.
        if (run->colour == RunColour::Red && track.colour != RunColour::Red) {
            changes.push_back({WatchChange::Kind::Failed, *run, track.greenSha, false});
        } else if (run->colour == RunColour::Green && track.colour == RunColour::Red) {
            // A failure of this same poll is already mended: nobody is fired at for it.
            for (WatchChange &change : changes)
                if (change.kind == WatchChange::Kind::Failed &&
                    change.run.workflow == run->workflow)
                    change.fixedSince = true;
            changes.push_back({WatchChange::Kind::Fixed, *run, {}, false});
        }
        if (run->colour == RunColour::Green)
            track.greenSha = run->headSha;
        if (run->colour != RunColour::Uncoloured)
            track.colour = run->colour;
    }
    return changes;
}

} // namespace korvanel
