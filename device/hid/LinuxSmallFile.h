#pragma once

#include <cstddef>
#include <string>

namespace korvanel::hid {

// A file the kernel makes for us to read (sysfs, procfs), as far as it was read.
struct SmallFile {
    std::string bytes; // at most the limit asked for
    int error = 0;     // errno of the open or read that failed; 0 when it was read to its end
};

// Reads `path` to its end or to `limit` bytes, whichever comes first; what lies past the limit
// is not looked at. Such files are made as they are read, so they are read in one go.
SmallFile readSmallFile(const std::string &path, std::size_t limit);

} // namespace korvanel::hid
