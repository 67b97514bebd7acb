#include "Program.h"

#include "ArgumentCheck.h"
#include "ErrorBox.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Options.h"
#include "Platform.h"
#include "RunWindow.h"

#include <QString>

#include <cstdio>

namespace korvanel {

int runProgram(int argc, char **argv, const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs,
               int *endingSignal)
{
    const std::vector<std::string> args = programArguments(argc, argv);
    // Help, the version and the device list answer on standard output before the argument
    // check, with no window whatever the display.
    if (const std::optional<int> status = answerRequest(args, makeHidOs))
        return *status;
    const auto error = CheckArguments(args);
    if (error)
        std::fprintf(stderr, "%s\n", error->c_str());

    const RunKind kind = error          ? RunKind::ArgumentError
                         : args.empty() ? RunKind::Interactive
                                        : RunKind::Scripted;
    Platform platform(kind, argv[0]);
    if (!platform.started())
        return platform.exitStatus();
    if (error) {
        // A box nobody can see would wait for ever.
        if (platform.onScreen())
            showArgumentError(QString::fromStdString(*error));
        return ExitArgumentError;
    }
    return runWindow(args, makeHidOs(), endingSignal);
}

} // namespace korvanel
