#include "LinuxLockHolder.h"

#include "LinuxSmallFile.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <vector>

namespace korvanel::hid {

namespace {

// Past any lock table a desktop has; what is cut off is simply not looked at.
constexpr std::size_t MaxLockTableBytes = 1 << 20;
// A command name is at most 15 bytes and a line end; more would be no command name.
constexpr std::size_t MaxProcessNameBytes = 64;

std::vector<std::string_view> fieldsOf(std::string_view line)
{
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            break;
        }
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        fields.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return fields;
}

template <typename Number> bool parse(std::string_view text, Number &value, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size();
}

// "00:05:1234": the device's major and minor numbers in hexadecimal, the inode in decimal.
bool parseFile(std::string_view text, unsigned &major, unsigned &minor, unsigned long &inode)
{
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first == std::string_view::npos ? 0 : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) {
        return false;
    }
    return parse(text.substr(0, first), major, 16) &&
           parse(text.substr(first + 1, second - first - 1), minor, 16) &&
           parse(text.substr(second + 1), inode);
}

} // namespace

std::optional<int> lockHolder(std::string_view procLocks, unsigned major, unsigned minor,
                              unsigned long inode)
{
    // One lock a line: "2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF", the pid just before
    // the file. The processes that wait for that lock follow, each on a line of its own with
    // "->" after the number: "2: -> FLOCK  ADVISORY  WRITE 5151 00:05:1234 0 EOF". A waiter
    // holds nothing, whatever its pid. An open file description lock (OFDLCK) shows -1 for the
    // pid: the file is held by a process the table does not name, so a line further on that
    // names one is looked for.
    std::optional<int> holder;
    while (!procLocks.empty()) {
        const std::size_t end = std::min(procLocks.find('\n'), procLocks.size());
        const std::vector<std::string_view> fields = fieldsOf(procLocks.substr(0, end));
        procLocks.remove_prefix(std::min(end + 1, procLocks.size()));

        if (fields.size() >= 2 && fields[1] == "->") {
            continue;
        }
        unsigned lockMajor = 0;
        unsigned lockMinor = 0;
        unsigned long lockInode = 0;
        const auto file = std::find_if(fields.begin(), fields.end(), [&](std::string_view field) {
            return parseFile(field, lockMajor, lockMinor, lockInode);
        });
        long pid = 0;
        if (file == fields.end() || file == fields.begin() || !parse(*(file - 1), pid)) {
            continue;
        }
        if (lockMajor != major || lockMinor != minor || lockInode != inode) {
            continue;
        }
        if (pid > 0 && pid <= INT_MAX) {
            return static_cast<int>(pid);
        }
        holder = 0;
    }
    return holder;
}

LockLookup lockHolderOf(dev_t device, ino_t inode, const std::string &table)
{
    const SmallFile read = readSmallFile(table, MaxLockTableBytes);
    if (read.error != 0) {
        return {std::nullopt, read.error};
    }
    return {lockHolder(read.bytes, ::major(device), ::minor(device), inode), 0};
}

std::string processName(int pid)
{
    if (pid <= 0) {
        return {};
    }
    SmallFile comm = readSmallFile("/proc/" + std::to_string(pid) + "/comm", MaxProcessNameBytes);
    if (comm.error != 0) {
        return {};
    }
    while (!comm.bytes.empty() && comm.bytes.back() == '\n') {
        comm.bytes.pop_back();
    }
    return comm.bytes;
}

std::string executableName(int pid)
{
    if (pid <= 0) {
        return {};
    }
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return {};
    }
    std::string path(target, static_cast<std::size_t>(length));
    constexpr std::string_view Deleted = " (deleted)";
    if (std::string_view(path).ends_with(Deleted)) {
        path.resize(path.size() - Deleted.size());
    }
    return path.substr(path.rfind('/') + 1);
}

bool processStopped(int pid)
{
    if (pid <= 0) {
        return false;
    }
    const SmallFile stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat", 512);
    // The state follows the command name, which is in parentheses and may hold any byte.
    const std::size_t close = stat.bytes.rfind(')');
    if (stat.error != 0 || close == std::string::npos || close + 2 >= stat.bytes.size()) {
        return false;
    }
    const char state = stat.bytes[close + 2];
    return state == 'T' || state == 't';
}

} // namespace korvanel::hid
