#pragma once

#include <sys/types.h>

#include <string_view>

namespace korvanel::hid {

// The process that holds a lock on the file with this device number and inode, as the
// kernel's lock table (/proc/locks) lists it; 0 when it lists none or cannot tell.
pid_t lockHolder(std::string_view procLocks, dev_t device, ino_t inode);

// The same for the file open on `fd`, from this system's /proc/locks.
pid_t lockHolderOf(int fd);

} // namespace korvanel::hid
