#include "WindowExec.h"

#include "Ending.h"
#include "ExitStatus.h"
#include "Messages.h"
#include "StderrLines.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace korvanel {

namespace {

constexpr const char *WindowProgram = "korvanel-window";
constexpr const char *WatchProgram = "korvanel-watch";

std::vector<std::string> candidates(const char *program)
{
    std::vector<std::string> paths;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path dir = self.parent_path();
        paths.push_back(dir / program);
        // Relative first, so that an install under DESTDIR or a moved prefix finds its own.
        paths.push_back((dir / KORVANEL_BIN_TO_LIBEXEC / "korvanel" / program).lexically_normal());
    }
    paths.push_back(std::string(KORVANEL_LIBEXEC_DIR) + "/korvanel/" + program);
    return paths;
}

// Starts the window's program in this process's place; returns only when it could not, with
// the line that says why after what was said before.
int startWindow(char **argv)
{
    std::string path;
    const int error = execWindow(argv, &path);
    sayOnStderr(windowProgramFailureText(path, error));
    return ExitNoDisplay;
}

} // namespace

int execWindow(char **argv, std::string *lastPath)
{
    return execProgram(WindowProgram, argv, lastPath);
}

int startWatch(char **argv)
{
    std::string path;
    const int error = execProgram(WatchProgram, argv, &path);
    sayOnStderr(watchProgramFailureText(path, error));
    return ExitArgumentError;
}

int execProgram(const char *program, char **argv, std::string *lastPath)
{
    // Queued lines would be lost with this process.
    flushStderrLines(StderrFlushBound);
    int lastError = ENOENT;
    for (const std::string &path : candidates(program)) {
        ::execv(path.c_str(), argv);
        const int error = errno;
        // A missing one is looked for further on; any other fault is the one worth saying.
        if (error != ENOENT || lastError == ENOENT) {
            lastError = error;
            if (lastPath)
                *lastPath = path;
        }
    }
    return lastError;
}

WindowRuns windowByExec(char **argv)
{
    WindowRuns runs;
    runs.argumentError = [argv](const ArgumentRefusal &refusal) {
        std::string path;
        const int error = caughtEndingSignal() == 0 ? execWindow(argv, &path) : 0;
        for (const std::string &line : refusal.lines)
            sayOnStderr(line);
        if (error != 0)
            sayOnStderr(windowProgramFailureText(path, error));
        return ExitArgumentError;
    };
    runs.chain = [argv](const ActionSetup &) {
        // Told to end while the bus was asked: nothing is started.
        if (caughtEndingSignal() != 0)
            return ExitDone;
        return startWindow(argv);
    };
    runs.watch = [argv](const WatchCi &) {
        if (caughtEndingSignal() != 0)
            return ExitDone;
        return startWatch(argv);
    };
    runs.window = [argv](const ScriptedRun *) {
        if (caughtEndingSignal() != 0)
            return ExitDone;
        return startWindow(argv);
    };
    return runs;
}

int commandLineMain(int argc, char **argv, const MakeHidOs &makeHidOs)
{
    // Straight on, before any safety net is set up and said: korvanel-window sets up its own.
    if (alwaysNeedsWindow(parseInvocation(programArguments(argc, argv))))
        execWindow(argv);
    const WindowRuns window = windowByExec(argv);
    return processMain([&] { return dispatchProgram(argc, argv, makeHidOs, window); });
}

} // namespace korvanel
