#include "LauncherHidOs.h"
#include "Program.h"

#include <sys/prctl.h>

// korvanel-window: started by korvanel for what needs Qt Gui, with korvanel's arguments.
int main(int argc, char *argv[])
{
    // The process is still korvanel to ps, pgrep -x and the line that names who holds a
    // launcher; the exec named it after this file.
    ::prctl(PR_SET_NAME, "korvanel", 0, 0, 0);
    return korvanel::windowMain(argc, argv, korvanel::launcherHidOs);
}
