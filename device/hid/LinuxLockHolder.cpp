#include "LinuxLockHolder.h"

#include "LinuxFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace korvanel::hid {

namespace {

// Past any lock table a desktop has; what is cut off is simply not looked at.
constexpr std::size_t MaxTableBytes = 1 << 20;

} // namespace

pid_t lockHolder(std::string_view procLocks, dev_t device, ino_t inode)
{
    // One lock a line: "1: FLOCK  ADVISORY  WRITE 1234 00:05:87 0 EOF", the device as
    // hexadecimal major:minor. Lines with "->" are processes waiting for the lock.
    while (!procLocks.empty()) {
        const std::size_t end = procLocks.find('\n');
        const std::string line(procLocks.substr(0, end));
        procLocks.remove_prefix(end == std::string_view::npos ? procLocks.size() : end + 1);

        char type[16] = {};
        char mode[16] = {};
        char kind[16] = {};
        long pid = 0;
        unsigned major = 0;
        unsigned minor = 0;
        unsigned long long node = 0;
        if (std::sscanf(line.c_str(), "%*[0-9]: %15s %15s %15s %ld %x:%x:%llu", type, mode, kind,
                        &pid, &major, &minor, &node) != 7) {
            continue;
        }
        if (::makedev(major, minor) == device && node == inode && pid > 0) {
            return static_cast<pid_t>(pid);
        }
    }
    return 0;
}

pid_t lockHolderOf(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0) {
        return 0;
    }
    LinuxFd locks(::open("/proc/locks", O_RDONLY | O_CLOEXEC));
    if (!locks) {
        return 0;
    }
    std::string table;
    char buffer[4096];
    while (table.size() < MaxTableBytes) {
        const ssize_t got = ::read(locks.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        table.append(buffer, static_cast<std::size_t>(got));
    }
    return lockHolder(table, file.st_dev, file.st_ino);
}

} // namespace korvanel::hid
