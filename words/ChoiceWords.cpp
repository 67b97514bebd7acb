/*
 * Words the refusals and questions about which launcher is meant. The choice functions take
 * `from`, the place the choice was made, and start their line with it, so one sentence serves the
 * command line and the settings file alike; choiceInFileText() makes that phrase for the file.
 * When no choice was made, choiceNeeded() builds the list shared by the command's and the
 * service's question.
 */
#include "ChoiceWords.h"

#include "LauncherWords.h"
#include "Messages.h"
#include "PrintableText.h"

#include <cstring>

namespace korvanel {

namespace {

// What the user gave, escaped; a long one is cut short, as a line of 4 KiB helps nobody.
std::string given(const std::string &text)
{
    // The limit counts bytes before escaping, so the shown text can be longer. 80 bytes are shown
    // whole; of 81 the first 80 are, followed by "... (81 bytes)" outside the quotes.
    constexpr std::size_t Shown = 80;
    if (text.size() <= Shown)
        return '\'' + printable(text) + '\'';
    return '\'' + printable(text.substr(0, Shown)) + "'... (" + std::to_string(text.size()) +
           " bytes)";
}

constexpr const char *SeeList = "korvanel --list shows the launchers' ports and nodes";

} // namespace

std::string choiceInFileText(const std::string &file)
{
    // A fragment without prefix, as the functions below put it at the start of their own line.
    return "device= under [launcher] in " + printable(file);
}

std::string choiceNotAPortText(const std::string &from, const std::string &text)
{
    // Empty quotes would tell the reader little, so an empty choice gets its own sentence.
    if (text.empty())
        return programLine(from + " is empty: give a launcher's port or node; " + SeeList);
    return programLine(from + " " + given(text) + ": neither a port nor a node; " + SeeList);
}

std::string choiceNoNodeText(const std::string &from, const std::string &text, int error)
{
    // `error` has to be errno saved right after the failed call, as later calls may overwrite it.
    return programLine(from + " " + given(text) + ": " + std::strerror(error) + "; " + SeeList);
}

std::string choiceNotALauncherText(const std::string &from, const std::string &text)
{
    return programLine(from + " " + given(text) + ": not a launcher; " + SeeList);
}

std::string choiceSharedPortText(const std::string &from, const std::string &port,
                                 const std::vector<std::string> &nodes)
{
    // The port cannot tell these launchers apart, so the nodes are listed for the user to choose
    // by.
    std::string listed;
    for (const std::string &node : nodes)
        listed += (listed.empty() ? "" : ", ") + printable(node);
    return programLine(from + " " + given(port) + ": " + std::to_string(nodes.size()) +
                       " launchers report this port (" + listed + "); name one by its node");
}

std::string otherLauncherText(const std::string &port, const std::string &asked)
{
    return programLine(
        "this korvanel drives " +
        (port.empty() ? std::string("another launcher") : "the launcher at " + printable(port)) +
        ", not " + given(asked));
}

std::string launcherAtPortText(const std::string &name, const std::string &port)
{
    // Without a port the name stands alone; with port "1-2" it is followed by ", port 1-2".
    return port.empty() ? name : name + ", port " + printable(port);
}

std::string choiceNotPluggedInText(const std::string &port)
{
    return programLine("the launcher at " + printable(port) + " is not plugged in");
}

namespace {

// The line that asks for a choice, then one for each launcher: its node and its port.
std::string choiceNeeded(const std::string &line,
                         const std::vector<std::pair<std::string, std::string>> &nodesAndPorts)
{
    // Only the first line gets the program's prefix. Each launcher follows on an indented line
    // that begins with its newline, so the text ends without one.
    std::string text{programLine(line)};
    for (const auto &[node, port] : nodesAndPorts)
        text += "\n  " + printable(node) + "  " + portText(port);
    return text;
}

} // namespace

std::string choiceNeededText(const std::vector<std::pair<std::string, std::string>> &nodesAndPorts)
{
    return choiceNeeded(
        std::to_string(nodesAndPorts.size()) +
            " launchers can be driven: say which one with --device PORT or --device NODE, or "
            "with device= under [launcher] in the settings file",
        nodesAndPorts);
}

std::string
serviceChoiceNeededText(const std::vector<std::pair<std::string, std::string>> &nodesAndPorts)
{
    // A running service cannot be given a choice, so the advice is how to start it, with --device
    // ahead of --service as the argument order demands.
    return choiceNeeded(std::to_string(nodesAndPorts.size()) +
                            " launchers can be driven and this service keeps to none: start it "
                            "as korvanel --device PORT --service, or with device= under "
                            "[launcher] in the settings file",
                        nodesAndPorts);
}

} // namespace korvanel
