#include "EventLog.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace korvanel::vlauncher {

EventLog::EventLog(const std::string &path) : fd_(STDOUT_FILENO), ownsFd_(false)
{
    if (path.empty())
        return;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open log " + path);
    ownsFd_ = true;
}

EventLog::~EventLog()
{
    if (ownsFd_)
        ::close(fd_);
}

void EventLog::write(std::string_view event, const Fields &fields)
{
    // steady_clock is CLOCK_MONOTONIC: comparable with other processes' timestamps.
    auto now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f", now.count());

    std::string line = std::string("{\"t\":") + stamp + ",\"event\":" + json(event);
    for (const auto &[name, value] : fields)
        line.append(",").append(json(name)).append(":").append(value);
    line += "}\n";

    std::string_view rest = line;
    while (!rest.empty()) {
        ssize_t written = ::write(fd_, rest.data(), rest.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "cannot write the log");
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::string json(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json(int number)
{
    return std::to_string(number);
}

std::string json(double number, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    return text;
}

std::string hexJson(std::span<const std::uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out + "\"";
}

} // namespace korvanel::vlauncher
