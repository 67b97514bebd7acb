#pragma once

#include "WaitFor.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace korvanel::test {

// A bus daemon of the test's own: nothing on the machine's session bus is touched, and no
// other program there can own korvanel's name or answer in its place.
class PrivateBus {
  public:
    PrivateBus() = default;
    // Every connection is dropped, then the daemon is ended (killed if it will not end).
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts dbus-daemon and reads the address it listens on; why not, if it could not within
    // `limit`.
    std::optional<std::string> start(std::chrono::milliseconds limit = DefaultWaitLimit);
    // Before start: the daemon refuses `member` of its own interface to every connection, as
    // a bus with a stricter policy does (AccessDenied).
    void denyBusMethod(const QString &member) { denied_ << member; }
    const QString &address() const { return address_; }

    // A connection of its own, as another program would have: each gets its unique name.
    QDBusConnection connect(const QString &what);
    // The connection named so goes away, as when its program ends; it closes once no
    // QDBusConnection of it is left.
    void drop(const QString &name);
    // The daemon dies at once (SIGKILL), as when it crashes: every connection to it is lost.
    void kill();

  private:
    QTemporaryDir dir_; // the socket, and what the daemon says on stderr
    pid_t pid_ = -1;
    int pidFd_ = -1;
    QString address_;
    QStringList connections_;
    QStringList denied_;
};

} // namespace korvanel::test
