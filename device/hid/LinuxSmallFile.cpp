#include "LinuxSmallFile.h"

#include "LinuxFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvanel::hid {

SmallFile readSmallFile(const std::string &path, std::size_t limit)
{
    SmallFile file;
    LinuxFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        file.error = errno;
        return file;
    }
    file.bytes.resize(limit);
    std::size_t size = 0;
    while (size < limit) {
        const ssize_t got = ::read(fd.get(), file.bytes.data() + size, limit - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            file.error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        size += static_cast<std::size_t>(got);
    }
    file.bytes.resize(size);
    return file;
}

} // namespace korvanel::hid
