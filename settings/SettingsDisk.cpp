#include "SettingsDisk.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }
    // Closes now, for the error close may report.
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a chain of symbolic links ends, the last one followed even when it leads nowhere
// yet: a linked settings file that does not exist is made where the link points.
std::string linkTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        std::array<char, PATH_MAX> target{};
        const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
        if (size < 0 || static_cast<std::size_t>(size) >= target.size())
            return path;
        std::string next(target.data(), static_cast<std::size_t>(size));
        path = next.front() == '/' ? next : folderOf(path) + '/' + next;
    }
    return path;
}

bool writeAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::variant<SettingsBytes, SettingsError> readSettingsBytes(const std::string &path)
{
    const auto unreadable = [&](SettingsError::Why why, int error = 0) {
        return SettingsError{Kind::Unreadable, path, {}, {}, why, error};
    };
    using Why = SettingsError::Why;
    // O_NONBLOCK: opening a FIFO would wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT)
            return SettingsBytes{};
        return unreadable(Why::SystemError, errno);
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return unreadable(Why::SystemError, errno);
    if (S_ISDIR(status.st_mode))
        return unreadable(Why::Directory);
    if (!S_ISREG(status.st_mode))
        return unreadable(Why::NotRegularFile);

    SettingsBytes bytes{true, {}};
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(Why::SystemError, errno);
        if (got == 0)
            return bytes;
        bytes.content.append(buffer.data(), static_cast<std::size_t>(got));
        if (bytes.content.size() > MaxSettingsBytes)
            return unreadable(Why::TooLarge);
    }
}

SettingsLock::SettingsLock(const std::string &file) : path_(file + ".lock")
{
    const auto deadline = std::chrono::steady_clock::now() + SettingsLockWait;
    while (fd_ < 0) {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error_ = errno;
            ::close(fd);
            if (error_ != EWOULDBLOCK || std::chrono::steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(SettingsLockRetry);
            continue;
        }
        // The holder before may have removed the file between our open and our flock: the
        // lock is only good on the file that is there now.
        struct stat held {
        }, there{};
        if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &there) == 0 &&
            held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
            fd_ = fd;
            error_ = 0;
        } else {
            ::close(fd);
        }
    }
}

SettingsLock::~SettingsLock()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

int replaceFile(const std::string &path, std::string_view content)
{
    const std::string target = linkTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;

    // A name of our own beside the file; O_EXCL, so that it is never someone else's.
    std::string fresh;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        fresh = target + ".new-" + std::to_string(::getpid()) + '-' + std::to_string(attempt);
        // 0666 less the umask, as any new file, unless the old file says otherwise.
        fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    Descriptor out(fd);
    const auto fail = [&](int error) {
        ::unlink(fresh.c_str());
        return error;
    };
    if (exists && ::fchmod(out.get(), old.st_mode & 07777) != 0)
        return fail(errno);
    if (!writeAll(out.get(), content) || ::fsync(out.get()) != 0 || out.close() != 0)
        return fail(errno);
    if (::rename(fresh.c_str(), target.c_str()) != 0)
        return fail(errno);
    // The rename itself is kept when the folder is flushed too.
    Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return 0;
}

} // namespace korvanel
