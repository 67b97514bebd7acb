#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanel::hid {

// What the system says about a hidraw node, found without opening it: enough to tell a user
// whether a program of theirs could drive the device, and what stands in the way.
struct NodeProbe {
    int accessError = 0;    // 0 when the user may read and write the node, else the errno
    bool locked = false;    // some process holds a lock on the node
    int holderPid = 0;      // that process; 0 when the lock does not say (open file locks)
    std::string holderName; // its command name; empty when unknown
};

// Looks at `node` through access(2), stat(2) and /proc/locks; opens nothing.
NodeProbe probeNode(const std::string &node);

// The process holding a lock on the file with this device (the major and minor numbers of
// the file system it lives on) and inode, from the text of /proc/locks: nothing when no lock
// is held, 0 when the holder is not named. Waiters for a lock do not count.
std::optional<int> lockHolder(std::string_view procLocks, unsigned major, unsigned minor,
                              unsigned long inode);

} // namespace korvanel::hid
