#include "LauncherHidOs.h"
#include "Program.h"

int main(int argc, char *argv[])
{
    return korvanel::programMain(argc, argv, korvanel::launcherHidOs);
}
