#include "HidOs.h"

#include <cstdio>

namespace korvanel::hid {

void HidOs::warn(const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace korvanel::hid
