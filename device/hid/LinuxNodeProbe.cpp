#include "LinuxNodeProbe.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace korvanel::hid {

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
    const LockLookup lock = lockHolderOf(st.st_dev, st.st_ino);
    probe.lockTableError = lock.tableError;
    if (!lock.holder) {
        return probe;
    }
    probe.locked = true;
    probe.holderPid = *lock.holder;
    probe.holderName = processName(probe.holderPid);
    return probe;
}

HidOpenFacts expectedOpen(const NodeProbe &probe)
{
    HidOpenFacts facts;
    if (probe.accessError != 0) {
        facts.status = statusOfOpenError(probe.accessError);
        facts.error = probe.accessError;
    } else if (probe.locked) {
        facts.status = HidOpenFacts::Status::InUse;
        facts.error = EWOULDBLOCK;
        facts.holderPid = probe.holderPid;
        facts.holderName = probe.holderName;
    } else if (probe.lockTableError != 0) {
        facts.status = HidOpenFacts::Status::HolderUnknown;
        facts.error = probe.lockTableError;
    } else {
        facts.status = HidOpenFacts::Status::Opened;
    }
    return facts;
}

NodeFacts lookAtNode(const std::string &path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return {errno, false, 0};
    return {0, S_ISCHR(file.st_mode), static_cast<std::uint64_t>(file.st_rdev)};
}

} // namespace korvanel::hid
