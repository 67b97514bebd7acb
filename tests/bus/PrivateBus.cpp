#include "PrivateBus.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace korvanel::test {

namespace {

constexpr int EndWaitMs = 5000;

// Waits until `fd` can be read, or the deadline has passed.
bool readable(int fd, const QDeadlineTimer &deadline)
{
    pollfd polled{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&polled, 1, static_cast<int>(deadline.remainingTime()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// A session bus as the daemon's own session configuration has it, and a mandatory policy
// that refuses each of `denied` of the daemon's interface. Its path, if it could be written.
std::optional<QByteArray> writeConfig(const QString &path, const QStringList &denied)
{
    QByteArray text = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                      "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/"
                      "busconfig.dtd\">\n"
                      "<busconfig>\n  <type>session</type>\n"
                      "  <listen>unix:tmpdir=/tmp</listen>\n  <auth>EXTERNAL</auth>\n"
                      "  <policy context=\"default\">\n"
                      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                      "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                      "  </policy>\n  <policy context=\"mandatory\">\n";
    for (const QString &member : denied) {
        text += "    <deny send_destination=\"org.freedesktop.DBus\" "
                "send_interface=\"org.freedesktop.DBus\" send_member=\"" +
                member.toUtf8() + "\"/>\n";
    }
    text += "  </policy>\n</busconfig>\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
        return std::nullopt;
    return QFile::encodeName(path);
}

} // namespace

PrivateBus::~PrivateBus()
{
    for (const QString &name : std::as_const(connections_))
        QDBusConnection::disconnectFromBus(name);
    if (pid_ > 0) {
        // Asked to end, the daemon removes its socket.
        ::kill(pid_, SIGTERM);
        if (pidFd_ < 0 || !readable(pidFd_, QDeadlineTimer(EndWaitMs)))
            ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidFd_ >= 0)
        ::close(pidFd_);
}

std::optional<std::string> PrivateBus::start(std::chrono::milliseconds limit)
{
    if (!dir_.isValid())
        return "no temporary folder: " + dir_.errorString().toStdString();
    const QDeadlineTimer deadline(limit);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::string("pipe2: ") + std::strerror(errno);
    const QByteArray address = "--address=unix:dir=" + QFile::encodeName(dir_.path());
    const QByteArray errors = QFile::encodeName(dir_.filePath("stderr"));
    // Through setpriv, so that a test that dies (a sanitizer's abort) takes the daemon along.
    QByteArrayList words{"setpriv",  "--pdeathsig",     "TERM", "dbus-daemon", "--session",
                         "--nofork", "--print-address", address};
    if (!denied_.isEmpty()) {
        const std::optional<QByteArray> config = writeConfig(dir_.filePath("bus.conf"), denied_);
        if (!config)
            return "cannot write the daemon's configuration in " + dir_.path().toStdString();
        words[4] = "--config-file=" + *config;
    }
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawn rather than QProcess: Qt's child runs interposed calls on the parent's
    // memory before it execs, which leaves ThreadSanitizer blind to this thread's locks.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        pid_ = -1;
        ::close(out[0]);
        return std::string("setpriv did not start: ") + std::strerror(spawned);
    }
    // Its end can then be waited for with a deadline.
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    QByteArray line;
    while (!line.contains('\n')) {
        char buffer[256];
        const ssize_t n = readable(out[0], deadline) ? ::read(out[0], buffer, sizeof buffer) : 0;
        if (n <= 0)
            break;
        line.append(buffer, n);
    }
    ::close(out[0]);
    if (!line.contains('\n')) {
        QFile said(QString::fromLocal8Bit(errors));
        said.open(QIODevice::ReadOnly);
        return "dbus-daemon gave no address in time: " + said.readAll().toStdString();
    }
    address_ = QString::fromUtf8(line.left(line.indexOf('\n')));
    return std::nullopt;
}

QDBusConnection PrivateBus::connect(const QString &what)
{
    // Connection names are the process's: a later test must not find an earlier one's.
    static int made = 0;
    const QString name = what + QLatin1Char('-') + QString::number(++made);
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateBus::drop(const QString &name)
{
    connections_.removeAll(name);
    QDBusConnection::disconnectFromBus(name);
}

void PrivateBus::kill()
{
    if (pid_ <= 0)
        return;
    // setpriv has exec'd the daemon: the process is the daemon itself.
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace korvanel::test
