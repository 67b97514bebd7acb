#pragma once

#include "HidOs.h"
#include "LinuxLockHolder.h"

#include <cstdint>
#include <string>

namespace korvanel::hid {

// What the system says about a hidraw node, found without opening it: enough to tell a user
// whether a program of theirs could drive the device, and what stands in the way.
struct NodeProbe {
    int accessError = 0;    // 0 when the user may read and write the node, else the errno
    bool locked = false;    // some process holds a lock on the node
    int holderPid = 0;      // that process; 0 when the lock does not say (open file locks)
    std::string holderName; // its command name; empty when unknown
    int lockTableError = 0; // the lock table could not be read (errno): whether some process
                            // holds the node is not known
};

// Looks at `node` through access(2), stat(2) and /proc/locks; opens nothing.
NodeProbe probeNode(const std::string &node);

// What stat(2) says of a path that may name a node.
struct NodeFacts {
    int error = 0; // errno, 0 when it could be looked at
    bool characterDevice = false;
    std::uint64_t device = 0; // st_rdev

    // Whether both name the same device node, whatever path led to each.
    bool sameNode(const NodeFacts &other) const
    {
        return error == 0 && other.error == 0 && characterDevice && other.characterDevice &&
               device == other.device;
    }
};
NodeFacts lookAtNode(const std::string &path);

// What opening the node would give, in the terms LinuxHidOs::open gives it in.
HidOpenFacts expectedOpen(const NodeProbe &probe);

} // namespace korvanel::hid
