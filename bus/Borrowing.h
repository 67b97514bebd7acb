#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <chrono>

namespace korvanel {

// What the korvanel asked to lend its launcher answered.
enum class LoanReply {
    Lent,    // its launchers are stopped and let go
    Busy,    // an action runs there: ask again
    Refused, // it lends nothing now, or is no korvanel that lends
};

// The answer to Lend, as it came.
LoanReply loanReplyOf(const QDBusMessage &reply);

// A Lend call to the korvanel at `owner`, a unique name, which never starts a service.
QDBusMessage lendCall(const QString &owner);

// Asks the korvanel at `owner` to lend its launcher, and waits for the answer without the
// event loop, asking again while it is Busy for at most `patience`: the window, before it
// looks at the launchers.
LoanReply borrowLauncher(const QDBusConnection &bus, const QString &owner,
                         std::chrono::milliseconds patience);

} // namespace korvanel
