#include "LauncherHidOs.h"
#include "WindowExec.h"

int main(int argc, char *argv[])
{
    return korvanel::commandLineMain(argc, argv, korvanel::launcherHidOs);
}
