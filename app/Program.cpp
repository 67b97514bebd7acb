#include "Program.h"

#include "ArgumentCheck.h"
#include "ErrorBox.h"
#include "ExitStatus.h"
#include "HidOs.h"
#include "Platform.h"
#include "RunWindow.h"

#include <QString>

#include <cstdio>

namespace korvanel {

int runProgram(int argc, char **argv, const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs,
               int *endingSignal)
{
    const std::vector<std::string> args = programArguments(argc, argv);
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
