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

// What the system's lock table says of the file with this device and inode.
struct LockLookup {
    std::optional<int> holder; // as lockHolder() gives it
    int tableError = 0;        // errno when the table could not be read: then nobody is known
                               // to hold the file, and nobody is known not to
};

// The same from this system's lock table (`table`, /proc/locks but for tests).
LockLookup lockHolderOf(dev_t device, ino_t inode, const std::string &table = "/proc/locks");

// A process's command name, as it chose it (/proc/PID/comm); empty when it cannot be read.
std::string processName(int pid);

// The file name of a process's executable, as /proc/PID/exe resolves it (" (deleted)" left
// off, for a program replaced while it runs); empty when it cannot be read, as for another
// user's process.
std::string executableName(int pid);

// Whether a process is stopped (Ctrl+Z, SIGSTOP, a debugger), by the state in /proc/PID/stat;
// false when that cannot be read.
bool processStopped(int pid);

} // namespace korvanel::hid
