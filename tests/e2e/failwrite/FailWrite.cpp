// LD_PRELOAD shim: while the file named by KORVANEL_FAIL_WRITES exists, every write(2) to a
// hidraw node fails with EIO, as on a launcher that stalls or is pulled mid-write. Other
// writes go through untouched.
//
// korvanel writes its stops from signal handlers too, so write() does only async-signal-safe
// work: fstat(2) against the hidraw major number read at load, and access(2) on the file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t MaxPath = 4096;

char controlFile[MaxPath];
// 0 until known: the hidraw driver may register after the program started.
std::atomic<unsigned> hidrawMajor{0};

// The character device major registered as "hidraw" in /proc/devices, 0 when there is none.
// Plain system calls only, so that write() may call it from a signal handler.
unsigned readHidrawMajor()
{
    const int fd =
        static_cast<int>(::syscall(SYS_openat, AT_FDCWD, "/proc/devices", O_RDONLY | O_CLOEXEC));
    if (fd < 0)
        return 0;
    char text[8192];
    std::size_t size = 0;
    for (;;) {
        const long got = ::syscall(SYS_read, fd, text + size, sizeof text - 1 - size);
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
        if (size == sizeof text - 1)
            break;
    }
    ::syscall(SYS_close, fd);
    text[size] = '\0';

    // "Character devices:" lines ("241 hidraw") come before "Block devices:".
    bool characterDevices = false;
    for (char *line = text; *line != '\0';) {
        char *end = line;
        while (*end != '\0' && *end != '\n')
            ++end;
        const bool last = *end == '\0';
        *end = '\0';
        if (std::strncmp(line, "Character devices:", 18) == 0) {
            characterDevices = true;
        } else if (std::strncmp(line, "Block devices:", 14) == 0) {
            characterDevices = false;
        } else if (characterDevices) {
            unsigned major = 0;
            const char *c = line;
            while (*c == ' ')
                ++c;
            while (*c >= '0' && *c <= '9')
                major = major * 10 + static_cast<unsigned>(*c++ - '0');
            if (*c == ' ' && std::strcmp(c + 1, "hidraw") == 0)
                return major;
        }
        if (last)
            break;
        line = end + 1;
    }
    return 0;
}

bool isHidraw(int fd)
{
    struct stat file {};
    if (::fstat(fd, &file) != 0 || !S_ISCHR(file.st_mode))
        return false;
    unsigned known = hidrawMajor.load(std::memory_order_relaxed);
    if (known == 0) {
        known = readHidrawMajor();
        hidrawMajor.store(known, std::memory_order_relaxed);
    }
    return known != 0 && major(file.st_rdev) == known;
}

bool failing(int fd)
{
    return controlFile[0] != '\0' && ::access(controlFile, F_OK) == 0 && isHidraw(fd);
}

__attribute__((constructor)) void load()
{
    const char *path = std::getenv("KORVANEL_FAIL_WRITES");
    if (path != nullptr && std::strlen(path) < MaxPath)
        std::strcpy(controlFile, path);
    hidrawMajor.store(readHidrawMajor(), std::memory_order_relaxed);
}

} // namespace

extern "C" __attribute__((visibility("default"))) ssize_t write(int fd, const void *data,
                                                                size_t length)
{
    if (failing(fd)) {
        errno = EIO;
        return -1;
    }
    // errno is set by syscall() on failure, as write() would.
    return ::syscall(SYS_write, fd, data, length);
}
