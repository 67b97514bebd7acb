#include "LinuxHidWatcher.h"

#include "HidOs.h"
#include "LinuxFd.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvanel::hid {

namespace {

// The daemon listens on its control socket while it runs. One that has ended may leave the
// socket file behind; connecting to that is refused. Connecting needs rights that a user may
// lack, and then the socket is taken at its word.
bool udevDaemonRuns(const char *control)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::strlen(control) >= sizeof address.sun_path) {
        return false;
    }
    std::strcpy(address.sun_path, control);
    LinuxFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!probe) {
        return ::access(control, F_OK) == 0;
    }
    if (::connect(probe.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        return true;
    }
    return errno != ENOENT && errno != ECONNREFUSED && errno != ENOTDIR;
}

} // namespace

LinuxHidWatcher::LinuxHidWatcher(udev *context, std::function<void()> changed,
                                 const char *udevControl)
    : changed_(std::move(changed))
{
    // Events from udev, not the kernel, where a udev daemon runs: they come after the rules
    // have set the node's permissions, so the node can be opened when the scan looks at it.
    // Without one nobody passes the kernel's events on, and nobody sets permissions either.
    degraded_ = !udevDaemonRuns(udevControl);
    if (degraded_) {
        rescan_ = std::make_unique<QTimer>();
        rescan_->setInterval(DegradedRescanMilliseconds);
        QObject::connect(rescan_.get(), &QTimer::timeout, rescan_.get(), [this] { changed_(); });
        rescan_->start();
    }
    monitor_.reset(context ? udev_monitor_new_from_netlink(context, degraded_ ? "kernel" : "udev")
                           : nullptr);
    if (!monitor_) {
        fail("udev_monitor_new_from_netlink", errno != 0 ? -errno : -ENOMEM);
        return;
    }
    if (const int r =
            udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "hidraw", nullptr);
        r < 0) {
        fail("udev_monitor_filter_add_match_subsystem_devtype", r);
        return;
    }
    if (const int r = udev_monitor_enable_receiving(monitor_.get()); r < 0) {
        fail("udev_monitor_enable_receiving", r);
        return;
    }
    const int fd = udev_monitor_get_fd(monitor_.get());
    if (fd < 0) {
        fail("udev_monitor_get_fd", fd);
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        drain();
        changed_();
    });
}

LinuxHidWatcher::~LinuxHidWatcher() = default;

void LinuxHidWatcher::fail(const char *operation, int negativeErrno)
{
    failedOperation_ = operation;
    error_ = -negativeErrno;
}

void LinuxHidWatcher::drain()
{
    // The socket does not block: take every pending event so one scan covers the whole batch.
    while (LinuxUdevPtr<udev_device> event{udev_monitor_receive_device(monitor_.get())}) {
    }
}

} // namespace korvanel::hid
