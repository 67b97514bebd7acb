#include "Messages.h"

#include <cstdio>
#include <cstring>

namespace korvanel {

namespace {

const std::string Prefix = "korvanel: ";

std::string reason(int error)
{
    return std::strerror(error);
}

} // namespace

std::string problemText(const hid::HidProblem &problem)
{
    using Kind = hid::HidProblem::Kind;
    switch (problem.kind) {
    case Kind::NoAccess:
        return Prefix + "cannot open " + problem.node +
               " for reading and writing: " + reason(problem.error) + " (see README: udev rule)";
    case Kind::InUse:
        return Prefix + problem.node + " is in use by another korvanel" +
               (problem.holderPid > 0 ? " (process " + std::to_string(problem.holderPid) + ")"
                                      : std::string());
    case Kind::NoHotplug:
        return Prefix + "cannot watch for HID devices coming and going: " + problem.operation +
               ": " + reason(problem.error);
    }
    return Prefix + "unknown problem with " + problem.node;
}

void sayOnStderr(const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace korvanel
