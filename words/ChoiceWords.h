#pragma once

#include <string>
#include <utility>
#include <vector>

namespace korvanel {

// What korvanel says about the launcher the user chose, or did not choose. `from` names where
// the choice was made: "--device", or "device= under [launcher] in FILE" (choiceInFileText).

std::string choiceInFileText(const std::string &file);

// The choice is empty, too long, or holds what no port or node holds (`given` is shown
// escaped, and cut short when long).
std::string choiceNotAPortText(const std::string &from, const std::string &given);
// A node that cannot be looked at (errno `error`).
std::string choiceNoNodeText(const std::string &from, const std::string &given, int error);
// A node that is none of the launchers listed.
std::string choiceNotALauncherText(const std::string &from, const std::string &given);
// More than one launcher at the port chosen: their nodes.
std::string choiceSharedPortText(const std::string &from, const std::string &port,
                                 const std::vector<std::string> &nodes);
// A call for the launcher `asked` while the launcher at `port` (empty: none) is the one served.
std::string otherLauncherText(const std::string &port, const std::string &asked);
// The light's short words `name` for a launcher, and its `port` when it has one, as the bus's
// Launcher property says them.
std::string launcherAtPortText(const std::string &name, const std::string &port);
// A port with no launcher on it now.
std::string choiceNotPluggedInText(const std::string &port);

// No choice, and more than one launcher that can be driven: the lines to say, the first one
// asking for a choice, then one for each launcher (its node and its port), joined by '\n'.
std::string choiceNeededText(const std::vector<std::pair<std::string, std::string>> &nodesAndPorts);
// The same refused by korvanel --service, which was started with no choice: how it is given one.
std::string
serviceChoiceNeededText(const std::vector<std::pair<std::string, std::string>> &nodesAndPorts);

} // namespace korvanel
