#include "Messages.h"

#include "LinuxHidWatcher.h"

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
        return Prefix + problem.node + " is in use by another program" +
               (problem.holderPid > 0 ? " (process " + std::to_string(problem.holderPid) + ")"
                                      : std::string()) +
               "; not driving it";
    case Kind::NoHotplug:
        return Prefix + "cannot watch for HID devices coming and going: " + problem.operation +
               ": " + reason(problem.error);
    case Kind::NoUdevDaemon:
        return Prefix +
               "no udev daemon is running: following the kernel's device events and "
               "looking for launchers every " +
               std::to_string(hid::LinuxHidWatcher::RescanMilliseconds / 1000) + " s";
    case Kind::StopNotWritten:
        return Prefix + "could not write the stop to the launcher at " + problem.node +
               ": it may still be moving";
    }
    return Prefix + "unknown problem with " + problem.node;
}

void sayOnStderr(const std::string &line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace korvanel
