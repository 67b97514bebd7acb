#include "RunWatch.h"

#include <sys/prctl.h>

// korvanel-watch: started by korvanel for --watch, with korvanel's arguments.
int main(int argc, char *argv[])
{
    // The process is still korvanel to ps and pgrep -x; the exec named it after this file.
    ::prctl(PR_SET_NAME, "korvanel", 0, 0, 0);
    return korvanel::watchMain(argc, argv);
}
