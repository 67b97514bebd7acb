#include "LinuxNodeProbe.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvanel::hid {

namespace {

std::string fileText(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

NodeProbe probeNode(const std::string &node)
{
    NodeProbe probe;
    // The real user's rights, ACLs included: what an open by this program would be allowed.
    if (::access(node.c_str(), R_OK | W_OK) != 0) {
        probe.accessError = errno;
    }
    struct stat st {};
    if (::stat(node.c_str(), &st) != 0) {
        if (probe.accessError == 0) {
            probe.accessError = errno;
        }
        return probe;
    }
    const std::optional<int> holder =
        lockHolder(fileText("/proc/locks"), major(st.st_dev), minor(st.st_dev), st.st_ino);
    if (!holder) {
        return probe;
    }
    probe.locked = true;
    probe.holderPid = *holder;
    if (probe.holderPid > 0) {
        std::string name = fileText("/proc/" + std::to_string(probe.holderPid) + "/comm");
        while (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        probe.holderName = std::move(name);
    }
    return probe;
}

std::optional<int> lockHolder(std::string_view procLocks, unsigned major, unsigned minor,
                              unsigned long inode)
{
    // One lock a line: "1: FLOCK  ADVISORY  WRITE 1234 00:05:123 0 EOF"; a waiter has "->"
    // after the number. The device numbers are hex, the inode decimal; an open file
    // description lock shows the pid as -1.
    std::istringstream lines{std::string(procLocks)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, type, mode, access, where;
        long pid = 0;
        if (!(fields >> id >> type) || type == "->") {
            continue;
        }
        if (!(fields >> mode >> access >> pid >> where)) {
            continue;
        }
        unsigned lockMajor = 0, lockMinor = 0;
        unsigned long lockInode = 0;
        if (std::sscanf(where.c_str(), "%x:%x:%lu", &lockMajor, &lockMinor, &lockInode) != 3) {
            continue;
        }
        if (lockMajor == major && lockMinor == minor && lockInode == inode) {
            return pid > 0 && pid <= INT_MAX ? static_cast<int>(pid) : 0;
        }
    }
    return std::nullopt;
}

} // namespace korvanel::hid
