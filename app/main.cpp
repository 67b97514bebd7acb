#include "LauncherHidOs.h"
#include "Program.h"

int main(int argc, char *argv[])
{
    return korvanel::runProgram(argc, argv, korvanel::launcherHidOs);
}
