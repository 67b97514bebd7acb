/*
 * Reads the watch's token from a file and refuses one whose type, owner or mode does not fit.
 * readTokenFile opens the path once, checks what the descriptor refers to, then reads chunks until
 * one brings a line break and trims the first line. Its failures go through problem(), which
 * carries the path and a reason but none of the bytes read.
 */
#include "WatchSettingsFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvanel {

namespace {

using Kind = SettingsError::Kind;
using Why = SettingsError::Why;

// A token is a line of a few hundred bytes: more is no token file.
constexpr std::size_t MaxTokenFileBytes = 64 * 1024;

SettingsError problem(Kind kind, const std::string &path, Why why, int error = 0)
{
    SettingsError found{kind, path, {}, {}, why, error};
    return found;
}

// Takes 0x21 to 0x7e. Where char is signed, a byte from 0x80 up is negative and fails the first
// comparison; where it is unsigned, it fails the second.
bool isTokenByte(char ch)
{
    return ch > ' ' && ch < 0x7f;
}

} // namespace

std::variant<std::string, SettingsError> readTokenFile(const std::string &path)
{
    // O_NONBLOCK: a FIFO put there must not hold the watch before fstat says what it is.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return problem(Kind::TokenFileUnreadable, path, Why::SystemError, errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // The descriptor is checked, not the path, so the file checked is the one read even if the
    // path is replaced meanwhile.
    if (::fstat(fd, &status) != 0)
        return problem(Kind::TokenFileUnreadable, path, Why::SystemError, errno);
    if (!S_ISREG(status.st_mode))
        return problem(Kind::TokenFileUnsafe, path,
                       S_ISDIR(status.st_mode) ? Why::Directory : Why::NotRegularFile);
    if (status.st_uid != ::geteuid())
        return problem(Kind::TokenFileUnsafe, path, Why::NotOwned);
    // 0640 & 077 leaves 040 and is refused; 0600 and 0400 leave 0 and pass.
    if ((status.st_mode & 077) != 0) {
        SettingsError open = problem(Kind::TokenFileUnsafe, path, Why::OpenMode);
        open.mode = static_cast<unsigned>(status.st_mode & 07777);
        return open;
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return problem(Kind::TokenFileUnreadable, path, Why::SystemError, errno);
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
        // Tested before the line break is looked for, so a chunk that passes the limit is refused
        // even if it holds one.
        if (content.size() > MaxTokenFileBytes)
            return problem(Kind::TokenFileUnreadable, path, Why::NoToken);
        if (content.find('\n') != std::string::npos)
            break;
    }
    // Without a line break find gives npos, and the whole content is the line.
    std::string token = content.substr(0, content.find('\n'));
    if (!token.empty() && token.back() == '\r')
        token.pop_back();
    // Blanks around it are no part of it; any byte a header cannot carry refuses it.
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t'))
        token.pop_back();
    const std::size_t start = token.find_first_not_of(" \t");
    token.erase(0, start == std::string::npos ? token.size() : start);
    if (token.empty() || std::find_if_not(token.begin(), token.end(), isTokenByte) != token.end())
        return problem(Kind::TokenFileUnreadable, path, Why::NoToken);
    return token;
}

} // namespace korvanel
