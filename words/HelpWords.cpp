/*
 * Builds the texts of --help and --version as whole strings and leaves the printing to the caller.
 * helpText() joins fixed text with two generated blocks: actionLines() walks the forms that
 * actionOptions() gives, and exitStatusLines() walks ExitStatusMeanings. An action or a status
 * added to those tables therefore shows up in the help by itself, while the prose around them is
 * kept by hand. No state is kept between calls.
 */
#include "HelpWords.h"

#include "ActionArguments.h"
#include "ExitWords.h"
#include "IdleExit.h"

namespace korvanel {

namespace {

// Lays out the table as two columns. A row with NoStatus gets a blank status column, so its text
// lines up under the meaning it continues.
std::string exitStatusLines()
{
    std::string lines;
    for (const ExitStatusMeaning &entry : ExitStatusMeanings) {
        std::string status = entry.status == NoStatus ? "" : std::to_string(entry.status);
        // Pads the status to five columns: "10" gets three spaces, and with the two in front the
        // meaning starts in the eighth column. The empty status of a continuation becomes five
        // spaces.
        status.resize(5, ' ');
        lines += "  " + status + entry.meaning + "\n";
    }
    return lines;
}

// Each form of an action, its help beside it; the help's further lines under its first.
std::string actionLines()
{
    // Counts the two leading spaces, so a form has 16 columns. One of 15 characters still leaves a
    // space before its help; resize() would cut the end off one longer than 16.
    constexpr std::size_t HelpColumn = 18;
    std::string lines;
    for (const ActionOption &option : actionOptions()) {
        for (const ActionUsage &usage : option.usages) {
            std::string line = "  " + std::string(usage.form);
            line.resize(HelpColumn, ' ');
            // Copies the help character by character so that the padding can go in after each line
            // break. The help text should not end with a line break itself: that would leave a
            // line of 18 spaces before the next form.
            for (char ch : usage.help) {
                line += ch;
                if (ch == '\n')
                    line.append(HelpColumn, ' ');
            }
            lines += line + "\n";
        }
    }
    return lines;
}

} // namespace

// The limits of --idle-exit are taken from MinIdleExit and MaxIdleExit, but other numbers in the
// prose, such as the 600 of --idle-exit and the status 10 for several launchers, are written out
// and must be changed here by hand. The 128+n line stands here and not in ExitStatusMeanings
// because it has no single number. Lines are broken by hand too, so a longer limit lengthens its
// line.
std::string helpText()
{
    return "Usage: korvanel                         a window; the keyboard drives the launcher\n"
           "       korvanel MILLISECONDS [WORD...]  hold the WORDs' controls, then stop and exit\n"
           "       korvanel [--debug] [--device WHICH] ACTION...\n"
           "                                        carry out the ACTIONs in order, then exit\n"
           "       korvanel --list [--json]         the launchers present, and whether korvanel\n"
           "                                        can drive them (--json: as JSON)\n"
           "       korvanel [--debug] [--device WHICH] --service [--idle-exit SECONDS]\n"
           "                                        serve other programs on the session bus,\n"
           "                                        with no window\n"
           "       korvanel [--debug] [--device WHICH] --watch [SOURCE]\n"
           "                                        follow a CI and fire at whoever breaks the\n"
           "                                        build, through the korvanel on the bus\n"
           "       korvanel --help | -h             this text\n"
           "       korvanel --version | -V          the version\n"
           "\n"
           "Drives a USB HID launcher (USB ID 1941:8021): turns, tilts and fires it.\n"
           "\n"
           "Keys, while the window has the keyboard: arrow keys move, Space fires, Ctrl slows;\n"
           "H homes, 1-9 aim at the first nine targets, S saves where the launcher points as a\n"
           "target; Esc or a driving key stops H or 1-9. Close the window with Alt+F4.\n"
           "While a korvanel serves io.github.korvanel.Korvanel1 on the session bus (the window\n"
           "or --service), ACTIONs are handed to it and wait their turn. The window and\n"
           "MILLISECONDS take the launcher from --service, which takes it back when they end.\n"
           "WHICH: the launcher the ACTIONs or --service drive alone, a port as --list shows it\n"
           "(usb-0000:00:14.0-2) or a node (/dev/hidraw3, or hidraw3); device= under [launcher]\n"
           "in the settings chooses too. --device WHICH may also follow --service, and nothing\n"
           "else may but --idle-exit SECONDS (" +
           std::to_string(MinIdleExit.count()) + " to " + std::to_string(MaxIdleExit.count()) +
           "): the service ends with 0 once nothing\n"
           "has needed it for that long; the bus starts it with --idle-exit 600. Without it, it\n"
           "serves until SIGTERM, SIGINT or SIGHUP (systemctl --user stop korvanel).\n"
           "With several launchers and no choice, ACTIONs end with 10, unless the korvanel on\n"
           "the session bus serves one of them: they are handed to it.\n"
           "--debug, first: korvanel's own log (korvanel.link, korvanel.actions, korvanel.light)\n"
           "on standard error, as QT_LOGGING_RULES would switch it on; its rules still win.\n"
           "The window and MILLISECONDS keep to the newest launcher that can be driven.\n"
           "WORDs: up down left right fire slow, in any letter case. MILLISECONDS may be\n"
           "decimal or hexadecimal ($2A, 0x2a); zero or less ends the run at the first tick.\n"
           "\n"
           "ACTIONs:\n" +
           actionLines() +
           "Settings and targets: $XDG_CONFIG_HOME/korvanel/korvanel.conf, by default\n"
           "~/.config/korvanel/korvanel.conf.\n"
           "SOURCE: github:OWNER/REPO, gitlab:GROUP/PROJECT or jenkins:URL; without it, source=\n"
           "under [watch] in the settings. The token comes from token_file= there, a file only\n"
           "its owner may read (0600).\n"
           "While ACTIONs run, a terminal's standard error shows what they are doing on a line\n"
           "rewritten in place (TERM=dumb: a line a stage); a file or a pipe gets none of it.\n"
           "\n"
           "Exit status:\n" +
           exitStatusLines() +
           "  128+n  ended by signal n, after stopping the launcher\n"
           "\n"
           "See korvanel(1).\n";
}

// The view is copied into a string first, since a string literal and a string_view cannot be
// joined with +.
std::string versionText(std::string_view version)
{
    return "korvanel " + std::string(version) + "\n";
}

} // namespace korvanel
