/*
 * Carries one HTTP request at a time from get() to a single call of its callback, within limits on
 * time and size. readSome() gathers the body as it arrives, and finished() sorts the ending into a
 * CiReply and hands it over. The timer and the size check both end a request by setting a flag and
 * then aborting, so finished() can tell why it ended. cancel() instead cuts the signals first, so
 * the callback is dropped unheard.
 */
#include "CiClient.h"

#include <QNetworkReply>

namespace korvanel {

namespace {

// What Qt buffers of a body before readSome takes it.
constexpr qint64 ReadBufferBytes = 64 * 1024;

} // namespace

CiClient::CiClient(QObject *parent) : QObject(parent)
{
    manager_.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    bound_.setSingleShot(true);
    bound_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(CiAnswerBound));
    connect(&bound_, &QTimer::timeout, this, [this] {
        // Set before the abort, because aborting makes the reply emit finished(), which reads the
        // flag.
        timedOut_ = true;
        if (reply_)
            reply_->abort();
    });
}

CiClient::~CiClient()
{
    cancel();
}

void CiClient::cancel()
{
    bound_.stop();
    done_ = nullptr;
    if (QNetworkReply *reply = reply_.data()) {
        // The reply is forgotten and disconnected before the abort, or the signal that abort emits
        // would run finished() for a cancelled request.
        reply_.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void CiClient::get(QNetworkRequest request, std::function<void(const CiReply &)> done)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A longer chain of redirects fails with TooManyRedirectsError, which finished() reports as
    // MovedAway.
    request.setMaximumRedirectsAllowed(5);
    body_.clear();
    tooLarge_ = false;
    timedOut_ = false;
    done_ = std::move(done);
    reply_ = manager_.get(request);
    reply_->setReadBufferSize(ReadBufferBytes);
    connect(reply_.data(), &QNetworkReply::readyRead, this, &CiClient::readSome);
    connect(reply_.data(), &QNetworkReply::finished, this, &CiClient::finished);
    bound_.start();
}

void CiClient::readSome()
{
    if (!reply_ || tooLarge_)
        return;
    // Asks for one byte more than may be kept, so that an overrun shows: a body of exactly 4194304
    // bytes passes, and the next byte makes it too large.
    const QByteArray more = reply_->read(MaxCiBodyBytes + 1 - body_.size());
    body_ += more;
    if (body_.size() > MaxCiBodyBytes) {
        tooLarge_ = true;
        body_.clear();
        // Comes last because it can run finished(), and through it the callback, before it
        // returns.
        reply_->abort();
    }
}

void CiClient::finished()
{
    QNetworkReply *reply = reply_.data();
    if (!reply)
        return;
    // Takes the bytes still buffered. This needs reply_, so it is cleared only afterwards, and
    // before the callback so that busy() is false by then.
    readSome();
    bound_.stop();
    reply_.clear();
    reply->deleteLater();
    CiReply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.etag = reply->rawHeader("ETag");
    answer.retryAfter = reply->rawHeader("Retry-After");
    answer.rateRemaining = reply->rawHeader("X-RateLimit-Remaining");
    answer.rateReset = reply->rawHeader("X-RateLimit-Reset");
    answer.location = reply->rawHeader("Location");
    const QNetworkReply::NetworkError error = reply->error();
    // The flags are tested before the status, since an aborted request may already have received a
    // 200. A 304 is left out of the redirects because it answers a conditional request, and a
    // status of 0 means no HTTP answer came.
    if (tooLarge_) {
        answer.end = CiReply::End::TooLarge;
    } else if (timedOut_) {
        answer.end = CiReply::End::TimedOut;
    } else if (error == QNetworkReply::InsecureRedirectError ||
               error == QNetworkReply::TooManyRedirectsError ||
               (answer.status >= 300 && answer.status < 400 && answer.status != 304)) {
        answer.end = CiReply::End::MovedAway;
    } else if (answer.status == 0) {
        answer.end = CiReply::End::Unreachable;
        answer.error = reply->errorString();
    } else {
        answer.body = std::move(body_);
    }
    body_.clear();
    // The caller may send the next request from here.
    std::function<void(const CiReply &)> done = std::move(done_);
    // Emptied before the call: a get() made inside the callback stores its own done_, which
    // clearing it afterwards would wipe.
    done_ = nullptr;
    if (done)
        done(answer);
}

} // namespace korvanel
