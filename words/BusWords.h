#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace korvanel {

// What korvanel says about the session bus and the calls it serves there. Each line comes
// with "korvanel: ", as the command line prints it; a call's error carries the same line
// without it (sentenceOfLine).

// The line without "korvanel: ", for a bus error's message; any other text as it is.
std::string sentenceOfLine(const std::string &line);

// Run was given a timed run (`MS WORD...`), or no chain at all.
std::string timedRunRefusedText();
std::string notAChainText();
// Run was given --targets, whose table the caller prints from the settings itself.
std::string targetsNotServedText();
// Run was given --debug, whose log would be the service's, not the caller's.
std::string debugNotServedText();

// Another action runs: the call is answered at once and nothing is sent.
std::string busyText();
// A command that hands its chain over waits while another program's action runs: said once.
std::string waitingTurnText();

// Who stopped an action before its end.
std::string stoppedByCallerText();
std::string stoppedAtDeskText();
std::string stoppedByEndingText();

// The bus would not say which process a caller is (`error`, as the bus names it): a caller
// stopped with Ctrl+Z then does not hold its action still. Said once a process.
std::string callerUnknownText(const std::string &error);

// A stop that ended an action never went out.
std::string stopNotWrittenText();

// The service's launcher is lent to process `pid` (0 when unknown) called `processName`: the
// words of its Launcher property meanwhile.
std::string lentToText(unsigned pid, const std::string &processName);
// Lend refused by the window, or by a service whose name the window holds: the launcher is the
// desk's.
std::string windowLendsNothingText();

// korvanel --service cannot serve: the name is owned by process `pid` (0 when unknown)
// called `processName`; or the session bus cannot be reached, for `reason`.
std::string nameTakenText(unsigned pid, const std::string &processName);
std::string noSessionBusText(const std::string &reason);
// korvanel --service where no session bus is named at all: where to run it instead.
std::string noSessionBusNamedText();
// korvanel --service on a terminal, once it serves: what (`launcher`, a port or a node, empty
// for any launcher plugged in) and how it ends, by itself too given `idleExit`.
std::string servingText(const std::string &launcher,
                        std::optional<std::chrono::seconds> idleExit = std::nullopt);
// korvanel --service lost its connection to the session bus: with nobody left to serve, it
// ends, the launcher stopped and let go.
std::string sessionBusGoneText();
// The korvanel that owns the name (process `pid`, 0 when unknown) gave no answer: `reason`.
std::string noAnswerText(unsigned pid, const std::string &reason);
// Stop, sent for a chain handed over when the command was told to end, was not answered.
std::string stopUnansweredText(unsigned pid, const std::string &reason);
// Reasons for noAnswerText: the owner left the bus; no reply came within `waited`, past the
// longest the actions can take; a reply came that does not say the actions came to their end.
std::string ownerLeftReason();
std::string replyOverdueReason(std::chrono::milliseconds waited);
std::string replyUnprovedReason();
// A reason for stopUnansweredText: no reply came within `waited`.
std::string noReplyWithinReason(std::chrono::milliseconds waited);

// A command does not hand its chain to the owner of the name, process `pid` (0 when unknown)
// called `processName`: it is not a korvanel of this user.
std::string notKorvanelOwnerText(unsigned pid, const std::string &processName);

// What the korvanel that serves the bus would go by otherwise than the command's settings.
enum class ServedDifference { Span, Shot, Travel, File };
// The command's chain is not handed to the korvanel (process `pid`) that drives its launcher:
// that one goes by other settings than the command's file (`file`, as bytes) in `what`.
std::string otherSettingsText(unsigned pid, ServedDifference what, const std::string &file);

} // namespace korvanel
