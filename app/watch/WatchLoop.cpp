/*
 * Polls a CI for its runs and turns what changed into lines and shots, through callbacks on Qt's
 * event loop. poll sends the request, answered sorts the reply, and failed or took sets wait_.
 * After a good reply, took queues the failures in blames_, and blameNext empties that queue before
 * the next poll is armed. Requests therefore never overlap, and a follow-up's reply belongs to the
 * failure at the front. A reply that refuses access calls the end hook and arms no further poll.
 */
#include "WatchLoop.h"

#include "CiAnswers.h"
#include "ExitStatus.h"
#include "WatchWords.h"

#include <QDateTime>

#include <charconv>

namespace korvanel {

namespace {

using std::chrono::seconds;

// The whole trimmed header must be one number: " 60 " gives 60, while an empty header, a date or
// "60s" gives nothing.
std::optional<long long> numberIn(const QByteArray &header)
{
    const QByteArray text = header.trimmed();
    long long value = 0;
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.isEmpty() || problem != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Steady time, so that setting the system clock does not shift the times aimFor gets along with
// ledger_.
seconds monotonicNow()
{
    return std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// Local time as the hours= rule counts it: 0 is Monday 00:00.
int minuteOfWeek()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Qt counts Monday as day 1, hence the minus one: Tuesday 09:30 is 1 * 1440 + 570 = 2010.
    return (now.date().dayOfWeek() - 1) * 24 * 60 + now.time().hour() * 60 + now.time().minute();
}

} // namespace

WatchLoop::WatchLoop(CiTarget target, WatchRules rules, std::chrono::seconds interval, Hooks hooks,
                     QObject *parent)
    : QObject(parent), target_(std::move(target)), rules_(std::move(rules)),
      place_(watchPlaceText(target_.source, target_.branch)), hooks_(std::move(hooks)),
      client_(this), schedule_(interval)
{
    // Single shot: wait arms each poll anew, so a slow answer cannot have a second poll started
    // over it.
    next_.setSingleShot(true);
    connect(&next_, &QTimer::timeout, this, &WatchLoop::poll);
    countdown_.setInterval(1000);
    connect(&countdown_, &QTimer::timeout, this, [this] { showWait(false); });
}

void WatchLoop::start()
{
    poll();
}

void WatchLoop::poll()
{
    // A tick during the request would overwrite the polling line with a countdown.
    countdown_.stop();
    if (hooks_.status)
        hooks_.status(pollingNowText(place_), true);
    const QByteArray etag = target_.source.kind == CiKind::GitHub ? etag_ : QByteArray();
    client_.get(runsRequest(target_, etag), [this](const CiReply &reply) { answered(reply); });
}

void WatchLoop::answered(const CiReply &reply)
{
    using End = PollEnd::Kind;
    using Fault = PollFault::Kind;
    switch (reply.end) {
    case CiReply::End::TimedOut:
        return failed({End::Failed}, {.kind = Fault::TimedOut, .seconds = CiAnswerBound.count()});
    case CiReply::End::TooLarge:
        return failed({End::Failed}, {.kind = Fault::TooLarge, .bytes = MaxCiBodyBytes});
    case CiReply::End::Unreachable:
        return failed({End::Failed},
                      {.kind = Fault::NoAnswer, .detail = reply.error.toStdString()});
    case CiReply::End::MovedAway:
        return failed({End::Failed},
                      {.kind = Fault::MovedAway, .where = reply.location.toStdString()});
    case CiReply::End::Answer:
        break;
    }
    const int status = reply.status;
    const std::optional<long long> remaining = numberIn(reply.rateRemaining);
    // Has to come before the refusal below: a 403 with no requests remaining passes with time, and
    // would otherwise end the watch.
    if ((status == 403 || status == 429) && remaining == 0) {
        const long long reset = numberIn(reply.rateReset).value_or(0);
        const long long now = QDateTime::currentSecsSinceEpoch();
        // The reset is a point in epoch seconds, so a reset at 1000 read at 940 hands the schedule
        // 60 s.
        return failed({End::RateLimited, seconds(reset - now)},
                      {.kind = Fault::Status, .status = status});
    }
    if (status >= 400) {
        // Also ahead of the refusal, so a 403 with a numeric Retry-After is waited out. The
        // header's date form gives no number and falls through to the checks below.
        if (const std::optional<long long> after = numberIn(reply.retryAfter))
            return failed({End::RetryAfter, seconds(*after)},
                          {.kind = Fault::Status, .status = status});
    }
    if (status == 401 || status == 403 || status == 404) {
        next_.stop();
        hooks_.say(ciRefusedText(place_, status));
        hooks_.end(ExitCiRefused);
        return;
    }
    // Nothing changed since etag_ was given. The empty list still goes through took, which says a
    // recovery and arms the next poll.
    if (status == 304)
        return took({});
    if (status != 200)
        return failed({End::Failed}, {.kind = Fault::Status, .status = status});
    const std::optional<std::vector<CiRun>> runs =
        runsInAnswer(target_.source.kind, reply.body, target_.branch);
    if (!runs)
        return failed({End::Failed}, {.kind = Fault::Malformed});
    // Kept only once the body has been read: the tag of a malformed answer could bring a 304 next
    // time, and its runs would be missed.
    etag_ = reply.etag;
    took(*runs);
}

void WatchLoop::failed(const PollEnd &end, const PollFault &fault)
{
    wait_ = schedule_.after(end);
    hooks_.say(pollFailedText(place_, schedule_.failures(), fault, wait_.count()));
    wait(wait_);
}

void WatchLoop::took(const std::vector<CiRun> &runs)
{
    // Read before the schedule hears of this answer, since the recovery line depends on the
    // failures that came before it.
    const bool wasFailing = schedule_.failures() > 0;
    wait_ = schedule_.after({PollEnd::Kind::Answered});
    if (wasFailing)
        hooks_.say(pollRecoveredText(place_));
    for (const WatchChange &change : engine_.take(runs)) {
        // Only a failure that still stands is aimed at; any other change is just said, with no
        // aiming.
        if (change.kind != WatchChange::Kind::Failed || change.fixedSince) {
            hooks_.say(watchChangeText(place_, change, nullptr));
            continue;
        }
        // Jenkins names the culprits of a build in the build itself.
        const bool culprits = rules_.blame == Blame::All && !change.run.culprits.empty();
        // The list has at least one entry, the run's author if nothing else; the reply handler in
        // blameNext relies on that when it calls front().
        blames_.push_back(
            {change, culprits ? change.run.culprits : std::vector{change.run.author}});
    }
    blameNext();
}

// The people of each failure, one follow-up request at a time; the next poll once all are
// found. A follow-up that fails blames the head commit's author, as the runs name it.
void WatchLoop::blameNext()
{
    if (blames_.empty())
        return scheduleNext();
    PendingBlame &blame = blames_.front();
    const CiRun &run = blame.change.run;
    std::optional<QNetworkRequest> request;
    bool compare = false;
    // A comparison needs a valid commit id at both ends. Without a green one, a GitLab run lacking
    // an email can still fall to the single-commit request below.
    if (rules_.blame == Blame::All && target_.source.kind != CiKind::Jenkins &&
        isCommitId(blame.change.greenSha) && isCommitId(run.headSha)) {
        request = compareRequest(target_, blame.change.greenSha, run.headSha);
        compare = true;
    } else if (target_.source.kind == CiKind::GitLab && run.author.email.empty() &&
               isCommitId(run.headSha)) {
        request = commitRequest(target_, run.headSha);
    }
    // Nothing to ask, so the authors at hand will do. blame refers into the queue, which is why
    // aim runs before the pop.
    if (!request) {
        aim(blame);
        blames_.pop_front();
        return blameNext();
    }
    client_.get(*request, [this, compare](const CiReply &reply) {
        PendingBlame found = std::move(blames_.front());
        blames_.pop_front();
        const bool good = reply.end == CiReply::End::Answer && reply.status == 200;
        if (good && compare) {
            if (const auto authors = comparedAuthors(target_.source.kind, reply.body);
                authors && !authors->empty())
                // Oldest first as compared; newest first as people read it, and as max_people
                // keeps them.
                found.authors.assign(authors->rbegin(), authors->rend());
        } else if (good) {
            // Only the email is filled in; the rest of the author stays as the runs gave it.
            if (const std::optional<Author> author = commitAuthor(reply.body))
                found.authors.front().email = author->email;
        }
        aim(found);
        blameNext();
    });
}

void WatchLoop::aim(const PendingBlame &blame)
{
    const std::vector<Author> blamed =
        rules_.blame == Blame::All ? blamedAuthors(rules_, blame.authors) : blame.authors;
    const Aiming aiming = aimFor(rules_, blamed, minuteOfWeek(), monotonicNow(), ledger_);
    hooks_.say(watchChangeText(place_, blame.change, &aiming));
    hooks_.shoot(aiming.shots);
}

void WatchLoop::scheduleNext()
{
    // took set wait_, but it starts to count only here, so the time spent on follow-ups comes on
    // top of the interval.
    wait(wait_);
}

void WatchLoop::wait(std::chrono::seconds wait)
{
    next_.start(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
    // Nothing wakes between polls where there is no status line to keep.
    if (hooks_.status) {
        countdown_.start();
        showWait(true);
    }
}

void WatchLoop::showWait(bool newStage)
{
    if (!hooks_.status)
        return;
    // Rounded up, so 1200 ms left reads as 2 s and the line does not show 0 early.
    const auto left = std::chrono::ceil<seconds>(std::chrono::milliseconds(next_.remainingTime()));
    hooks_.status(nextPollText(place_, std::max<long long>(0, left.count())), newStage);
}

} // namespace korvanel
