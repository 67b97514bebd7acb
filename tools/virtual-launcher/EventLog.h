#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanel::vlauncher {

// One JSON object per line: {"t":<monotonic seconds>,"event":"<name>",<fields>}. Each line is
// one write(2), so a reader polling the file never sees half a line and a crash loses nothing.
class EventLog {
  public:
    // Appends to `path`, or writes to standard output when it is empty. Throws
    // std::system_error when the file cannot be opened.
    explicit EventLog(const std::string &path);
    ~EventLog();
    EventLog(const EventLog &) = delete;
    EventLog &operator=(const EventLog &) = delete;

    // Field values are JSON already; see json() and hexJson().
    using Field = std::pair<std::string_view, std::string>;
    using Fields = std::vector<Field>;
    void write(std::string_view event, const Fields &fields = {});

  private:
    int fd_;
    bool ownsFd_;
};

std::string json(std::string_view text);
std::string json(int number);
// A fixed number of decimals, e.g. 15.873.
std::string json(double number, int decimals);
// Bytes as one lower-case hex string, e.g. "0014000000000000".
std::string hexJson(std::span<const std::uint8_t> bytes);

} // namespace korvanel::vlauncher
