#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class QNetworkReply;

namespace korvanel {

// The bounds of one request: the whole answer within CiAnswerBound from the request's start
// (Qt's transfer timeout only counts the time between two bytes), its body at most
// MaxCiBodyBytes, read as it comes so that a larger one is never held whole.
inline constexpr std::chrono::seconds CiAnswerBound{20};
inline constexpr qsizetype MaxCiBodyBytes = qsizetype{4} << 20;

// How one request ended, and what of its answer the watch reads.
struct CiReply {
    enum class End {
        Answer,      // an HTTP answer, any status
        TimedOut,    // no whole answer within CiAnswerBound
        TooLarge,    // a body larger than MaxCiBodyBytes: cut off
        Unreachable, // no answer at all: refused, reset, no such host, TLS
        MovedAway,   // a redirect to another origin, which is not followed
    };
    End end = End::Answer;
    int status = 0;
    QByteArray body;
    QByteArray etag;
    QByteArray retryAfter;
    QByteArray rateRemaining;
    QByteArray rateReset;
    QByteArray location; // MovedAway: where the CI says it moved to
    QString error;       // Unreachable: Qt's words
};

// Sends the watch's requests, one at a time. Redirects are followed within the origin of the
// request only (SameOriginRedirectPolicy: Qt's default would hand the Authorization header to
// another host), and nothing is cached or kept between requests but what the caller keeps.
class CiClient : public QObject {
  public:
    explicit CiClient(QObject *parent = nullptr);
    ~CiClient() override;

    // Sends `request`; `done` hears how it ended, once. Nothing else may be under way.
    void get(QNetworkRequest request, std::function<void(const CiReply &)> done);
    bool busy() const { return !reply_.isNull(); }
    // Ends the request under way, if any, without a word to its caller.
    void cancel();

  private:
    void readSome();
    void finished();

    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QTimer bound_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool timedOut_ = false;
    std::function<void(const CiReply &)> done_;
};

} // namespace korvanel
