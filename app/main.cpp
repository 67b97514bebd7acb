#include "LastResortHandlers.h"
#include "LauncherHidOs.h"
#include "Program.h"
#include "StandardDescriptors.h"

int main(int argc, char *argv[])
{
    // Before anything can open a file: see openStandardDescriptors().
    korvanel::openStandardDescriptors();
    korvanel::installLastResortHandlers();
    int endingSignal = 0;
    const int status = korvanel::runProgram(argc, argv, korvanel::launcherHidOs, &endingSignal);
    if (endingSignal != 0)
        korvanel::endAsSignal(endingSignal);
    return status;
}
