/*
 * Words what korvanel says about the session bus, its callers and the process that owns its name.
 * Most functions return a full line through programLine(), and sentenceOfLine() takes the prefix
 * off again for a bus error. lentToText() and the functions ending in Reason return bare fragments
 * instead: the first is a property's value, the others are passed as `reason` to noAnswerText() or
 * stopUnansweredText(). Names, reasons and paths from outside go through printable() on their way
 * into a line. Nothing here keeps state, so the functions can be called in any order.
 */
#include "BusWords.h"

#include "ActionArguments.h"

#include "DecimalText.h"
#include "Messages.h"
#include "PrintableText.h"

#include <string_view>

namespace korvanel {

namespace {

// A plain pointer, which cannot be added to a literal. That is why the lines below wrap one of the
// two in std::string.
constexpr const char *Name = "io.github.korvanel.Korvanel1";

std::string processText(unsigned pid, const std::string &processName)
{
    // An unknown pid drops the name too: 0 with "bash" gives "another program", while 42 with
    // "bash" gives "process 42 (bash)".
    if (pid == 0)
        return "another program";
    std::string text = "process " + std::to_string(pid);
    if (!processName.empty())
        text += " (" + printable(processName) + ")";
    return text;
}

} // namespace

std::string sentenceOfLine(const std::string &line)
{
    // The prefix is asked of programLine() itself, so the two cannot drift apart. A text that does
    // not start with it comes back whole, so passing a bare sentence does no harm.
    const std::string prefix = programLine({});
    if (std::string_view(line).starts_with(prefix))
        return line.substr(prefix.size());
    return line;
}

std::string timedRunRefusedText()
{
    // "Nothing was sent" is a promise to the caller that the launcher did not move. This text and
    // the others that end so fit only a call refused before any command went out.
    return programLine("a timed run (MILLISECONDS WORD...) is not taken over the bus: run it "
                       "with korvanel itself; nothing was sent");
}

std::string notAChainText()
{
    // The actions a call may carry out: the table's, but --targets, which Run refuses.
    std::string actions;
    for (const ActionOption &option : actionOptions()) {
        // The option is recognised by the action it makes, not by its spelling, so renaming
        // --targets would not bring it into the list. Actions added to the table appear here by
        // themselves.
        if (!option.makes(ShowTargets{}))
            actions += (actions.empty() ? "" : ", ") + std::string(option.spelling);
    }
    return programLine("Run takes a chain of actions (" + actions + "); nothing was sent");
}

std::string targetsNotServedText()
{
    return programLine("--targets prints a table, which Run has nowhere to show: run korvanel "
                       "--targets for it; nothing was sent");
}

std::string debugNotServedText()
{
    return programLine("--debug is not taken over the bus: the log is the service's, which "
                       "korvanel --debug --service shows; nothing was sent");
}

std::string busyText()
{
    return programLine("another action is being carried out; nothing was sent");
}

std::string waitingTurnText()
{
    return programLine("waiting for the action korvanel is carrying out for another program");
}

std::string stoppedByCallerText()
{
    return programLine("the action was stopped: another program asked korvanel to stop");
}

std::string callerUnknownText(const std::string &error)
{
    return programLine("the session bus would not say which process called (" + printable(error) +
                       "): a caller paused with Ctrl+Z will not hold its action still; the "
                       "action still stops when the caller leaves the bus");
}

std::string stoppedAtDeskText()
{
    return programLine("the action was stopped at korvanel's window");
}

std::string stoppedByEndingText()
{
    return programLine("the action was stopped: korvanel is ending");
}

std::string stopNotWrittenText()
{
    return programLine("the stop never went out to the launcher: it may still be moving");
}

std::string lentToText(unsigned pid, const std::string &processName)
{
    // No prefix, as this is shown as a property's value and not printed as a line.
    return "lent to " + processText(pid, processName);
}

std::string windowLendsNothingText()
{
    return programLine("korvanel's window lends the launcher to nobody: it is driven at the desk");
}

std::string nameTakenText(unsigned pid, const std::string &processName)
{
    return programLine(std::string("cannot serve ") + Name +
                       " on the session bus: " + processText(pid, processName) + " owns the name");
}

std::string noSessionBusText(const std::string &reason)
{
    return programLine("cannot reach the session bus: " + printable(reason));
}

std::string noSessionBusNamedText()
{
    return programLine("no session bus: run it in a desktop session, under dbus-run-session, or "
                       "with DBUS_SESSION_BUS_ADDRESS set");
}

std::string servingText(const std::string &launcher, std::optional<std::chrono::seconds> idleExit)
{
    // With no launcher and an idle exit of 60 s the end reads "for any launcher plugged in; Ctrl+C
    // ends it, or 60 s unneeded, the launcher stopped first". Without an idle exit the middle part
    // is left out.
    return programLine(
        std::string("serving ") + Name + " on the session bus for " +
        (launcher.empty() ? std::string("any launcher plugged in")
                          : "the launcher at " + printable(launcher)) +
        "; Ctrl+C ends it" +
        (idleExit ? ", or " + std::to_string(idleExit->count()) + " s unneeded" : std::string()) +
        ", the launcher stopped first");
}

std::string sessionBusGoneText()
{
    return programLine(
        "the session bus went away: nobody is left to serve; the launcher is stopped");
}

std::string noAnswerText(unsigned pid, const std::string &reason)
{
    // The reason stands in the middle of the sentence, so it has to be a fragment without prefix
    // or full stop, as the Reason functions below give it. The owner is named by its pid alone.
    return programLine(std::string("the korvanel that serves ") + Name + " (" +
                       processText(pid, {}) + ") does not answer: " + printable(reason) +
                       "; the launcher was not opened behind its back");
}

std::string stopUnansweredText(unsigned pid, const std::string &reason)
{
    // Unlike noAnswerText(), this ends with a warning: an unanswered Stop leaves it unknown
    // whether the launcher was halted.
    return programLine(std::string("the korvanel that serves ") + Name + " (" +
                       processText(pid, {}) + ") did not answer Stop: " + printable(reason) +
                       "; the launcher may still be moving");
}

std::string ownerLeftReason()
{
    return "it left the session bus";
}

std::string replyOverdueReason(std::chrono::milliseconds waited)
{
    // The whole-number division cuts to tenths before the change to double, so the text never
    // claims more time than was waited: 12345 ms gives 123, then 12.3 s.
    return "no reply within " + decimalText(static_cast<double>(waited.count() / 100) / 10) +
           " s, longer than the actions can take";
}

std::string noReplyWithinReason(std::chrono::milliseconds waited)
{
    // Cut to tenths as in replyOverdueReason(), but without its remark on how long actions take,
    // which does not apply to a Stop.
    return "no reply within " + decimalText(static_cast<double>(waited.count() / 100) / 10) + " s";
}

std::string replyUnprovedReason()
{
    return "its reply does not say the actions came to their end";
}

std::string notKorvanelOwnerText(unsigned pid, const std::string &processName)
{
    return programLine(std::string("cannot hand the actions to ") + Name +
                       " on the session bus: " + processText(pid, processName) +
                       " owns the name, and it is not a korvanel of yours; the launcher was not "
                       "opened behind its back");
}

std::string otherSettingsText(unsigned pid, ServedDifference what, const std::string &file)
{
    // File is the last branch, so a new ServedDifference without its own test would be reported as
    // another settings file. Each phrase has to read on into "than FILE", as in "goes by another
    // span than FILE".
    const char *other = what == ServedDifference::Span     ? "another span"
                        : what == ServedDifference::Shot   ? "another shot"
                        : what == ServedDifference::Travel ? "other travel times"
                                                           : "another settings file";
    return programLine("the launcher is driven by the korvanel that serves " + std::string(Name) +
                       " (" + processText(pid, {}) + "), which goes by " + other + " than " +
                       printable(file) + ": the actions were not handed to it; nothing was sent");
}

} // namespace korvanel
