#include "LauncherHidOs.h"
#include "Program.h"

// korvanel-window: started by korvanel for what needs Qt Gui, with korvanel's arguments.
int main(int argc, char *argv[])
{
    return korvanel::programMain(argc, argv, korvanel::launcherHidOs);
}
