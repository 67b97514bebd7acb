#include "LinuxHidWatcher.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace korvanel::hid {
namespace {

// A unix socket bound at `path`; listening or, as a daemon that has ended leaves it, not.
int bindSocket(const std::string &path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    if (listening) {
        EXPECT_EQ(::listen(fd, 1), 0);
        return fd;
    }
    ::close(fd);
    return -1;
}

// Only a udev daemon that answers on its control socket counts as running; otherwise hot-plug
// follows the kernel's own events and is marked degraded.
TEST(LinuxHidWatcher, DegradedWithoutARunningUdevDaemon)
{
    struct Row {
        const char *name;
        bool socketFile;
        bool listening;
        bool degraded;
    };
    LinuxUdevPtr<udev> context(udev_new());
    ASSERT_NE(context, nullptr);
    for (const Row &row : {Row{"no control socket", false, false, true},
                           Row{"the socket a daemon left behind", true, false, true},
                           Row{"a daemon listening", true, true, false}}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string control = dir.filePath("control").toStdString();
        const int listener = row.socketFile ? bindSocket(control, row.listening) : -1;
        LinuxHidWatcher watcher(
            context.get(), [] {}, control.c_str());
        EXPECT_EQ(watcher.degraded(), row.degraded) << row.name;
        EXPECT_EQ(watcher.failedOperation(), "") << row.name;
        if (listener >= 0) {
            ::close(listener);
        }
    }
}

} // namespace
} // namespace korvanel::hid
