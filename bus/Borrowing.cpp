/*
 * Asks another process on the bus for its launcher with a blocking Lend call, sorts the reply into
 * one of three answers, and repeats the call while the answer is Busy and the patience lasts.
 */
#include "Borrowing.h"

#include "BusNames.h"

#include <thread>

namespace korvanel {

namespace {

// Lend answers once the launcher is stopped and let go, which takes a moment.
constexpr int LendCallMs = 5000;
constexpr std::chrono::milliseconds AskAgainAfter{50};

} // namespace

LoanReply loanReplyOf(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return LoanReply::Lent;
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName().toStdString() == busErrorFullName(BusError::Busy))
        return LoanReply::Busy;
    // A call that times out or finds no such peer comes back as an error message too, so it ends
    // here and is not asked again.
    return LoanReply::Refused;
}

QDBusMessage lendCall(const QString &owner)
{
    QDBusMessage call = QDBusMessage::createMethodCall(owner, QString::fromLatin1(BusPath),
                                                       QString::fromLatin1(BusInterface),
                                                       QString::fromLatin1(LendMethod));
    call.setAutoStartService(false);
    return call;
}

LoanReply borrowLauncher(const QDBusConnection &bus, const QString &owner,
                         std::chrono::milliseconds patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const LoanReply reply = loanReplyOf(bus.call(lendCall(owner), QDBus::Block, LendCallMs));
        // The time is looked at after the reply, so a patience of zero still asks once, and a call
        // begun just before the deadline may block for up to LendCallMs past it.
        if (reply != LoanReply::Busy || std::chrono::steady_clock::now() >= until)
            return reply;
        std::this_thread::sleep_for(AskAgainAfter);
    }
}

} // namespace korvanel
