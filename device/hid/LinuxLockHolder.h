#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace korvanel::hid {

// The process holding a lock on the file with this device (the major and minor numbers of the
// file system it lives on) and inode, from the text of the kernel's lock table (/proc/locks):
// nothing when no lock on it is held, 0 when the table does not name the holder (an open file
// description lock names none). Processes waiting for a lock do not count.
std::optional<int> lockHolder(std::string_view procLocks, unsigned major, unsigned minor,
                              unsigned long inode);

// The same from this system's /proc/locks, for the file with this device and inode.
std::optional<int> lockHolderOf(dev_t device, ino_t inode);

// A process's command name, as it chose it (/proc/PID/comm); empty when it cannot be read.
std::string processName(int pid);

} // namespace korvanel::hid
