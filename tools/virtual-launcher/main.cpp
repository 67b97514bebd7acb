// korvanel-virtual-launcher: a launcher made of software, see Options.cpp for the options.

#include "EventLog.h"
#include "Options.h"
#include "VirtualLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/signalfd.h>

using namespace korvanel::vlauncher;

namespace {

const char *const programName = "korvanel-virtual-launcher";

// SIGINT and SIGTERM end the run cleanly (the device is removed and the log says so), SIGUSR1
// pulls the plug or puts it back, SIGUSR2 asks for the position; they arrive on a descriptor so
// the main loop sees them between two events, never inside one.
int makeSignalFd()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    ParsedOptions parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << programName << ": " << parsed.error << " (see --help)\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << usageText;
        return 0;
    }

    int signalFd = makeSignalFd();
    if (signalFd < 0) {
        std::cerr << programName << ": cannot set up signals: " << std::strerror(errno) << "\n";
        return 1;
    }
    try {
        EventLog log(parsed.options.logPath);
        VirtualLauncher launcher(parsed.options, log, signalFd);
        launcher.run();
    } catch (const std::system_error &e) {
        std::cerr << programName << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
