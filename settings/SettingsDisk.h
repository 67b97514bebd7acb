#pragma once

#include "SettingsError.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace korvanel {

// The settings file on disk, by the bytes of its path: reading it whole, locking it and
// replacing it. Internal to the settings library.

// A settings file holds a few lines a target: one larger than this is something else, read
// by mistake, and is refused rather than held in memory.
inline constexpr std::size_t MaxSettingsBytes = std::size_t{16} << 20;
inline constexpr const char *MaxSettingsText = "16 MiB";

// How long a write waits for another korvanel's lock on the settings file before it gives
// up, and how often it tries again meanwhile.
inline constexpr std::chrono::seconds SettingsLockWait{5};
inline constexpr std::chrono::milliseconds SettingsLockRetry{50};

struct SettingsBytes {
    bool exists = false;
    std::string content;
};

// The whole file, read to its end whatever its size says (a file of /proc says 0); no file
// when there is none. Anything else that keeps it from being read is an Unreadable error.
std::variant<SettingsBytes, SettingsError> readSettingsBytes(const std::string &path);

// FILE.lock, held with flock(2) while this lives so that two korvanel never interleave the
// reading and the writing of the file; removed after. It waits a few seconds for another.
class SettingsLock {
  public:
    explicit SettingsLock(const std::string &file);
    ~SettingsLock();
    SettingsLock(const SettingsLock &) = delete;
    SettingsLock &operator=(const SettingsLock &) = delete;

    // 0 when held, else the errno of the failure (EWOULDBLOCK: another holds it).
    int error() const { return error_; }

  private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

// Writes `content` to a new file beside the one `path` leads to (through symbolic links, so
// that a linked settings file stays linked), with that file's mode, flushes it and renames it
// over: a reader sees the old file or the new one, never a part. 0, or the errno of the
// failure; nothing is left behind on failure.
int replaceFile(const std::string &path, std::string_view content);

} // namespace korvanel
