/*
 * Turns an ArgumentError into the text the user reads. argumentErrorText() picks one sentence by
 * the error's kind, and argumentErrorLines() puts the program's prefix on it and adds a second
 * line for a timed run. Suggestions come from didYouMeanText(), which is handed the words that
 * would have been acceptable at that place. What the user typed goes through printable() before it
 * enters a message.
 */
#include "ArgumentWords.h"

#include "ActionArguments.h"
#include "CommandWords.h"
#include "IdleExit.h"
#include "NearMiss.h"
#include "PrintableText.h"
#include "ProgramLine.h"

namespace korvanel {

namespace {

// The user's text inside ours, quoted and made safe to print.
std::string quoted(std::string_view text)
{
    return '\'' + printable(text) + '\'';
}

std::string doubleQuoted(std::string_view text)
{
    return '"' + printable(text) + '"';
}

// Every form --help lists, in its order: what a wrong action is told.
std::string allForms()
{
    std::string forms;
    for (const ActionOption &option : actionOptions()) {
        // An option can have several usages, and each form is listed, with a space between forms
        // and none at the start.
        for (const ActionUsage &usage : option.usages) {
            if (!forms.empty())
                forms += ' ';
            forms += usage.form;
        }
    }
    return forms;
}

// The vector holds views, not copies, so it is good only as long as the option table's text.
std::vector<std::string_view> actionSpellings()
{
    std::vector<std::string_view> spellings;
    for (const ActionOption &option : actionOptions())
        spellings.push_back(option.spelling);
    return spellings;
}

// The long options a first argument may be: what a word that is no duration may have meant
// ("list" for --list). The short ones are a letter apart from almost anything.
std::vector<std::string_view> longOptions()
{
    std::vector<std::string_view> options;
    for (const std::string_view option : firstArgumentOptions()) {
        if (option.starts_with("--"))
            options.push_back(option);
    }
    return options;
}

// The second line of a scripted run's fault: the argument refused, and what it was likely
// meant to be.
std::string refusedArgumentText(const ArgumentError &error)
{
    // A kind other than NotNumeric is worded as a bad command word, so this suits only errors of
    // the timed form, which argumentErrorLines() checks first.
    if (error.kind == ArgumentError::Kind::NotNumeric)
        return doubleQuoted(error.given) + " is no duration in milliseconds" +
               didYouMeanText(error.given, longOptions());
    return doubleQuoted(error.given) + " is not a command word" +
           didYouMeanText(error.given, commandWords());
}

// The seconds --idle-exit takes, as "1 to 86400".
std::string idleExitRange()
{
    return std::to_string(MinIdleExit.count()) + " to " + std::to_string(MaxIdleExit.count());
}

} // namespace

// nearMiss() gives an index into `words`, so the suggestion shows the listed spelling, not the
// typed one. The result begins with "; " and is empty when nothing is near, so callers append it
// without a test: with "left" as the match, "... is not a command word" gains "; did you mean
// left?".
std::string didYouMeanText(std::string_view typed, const std::vector<std::string_view> &words)
{
    const std::optional<std::size_t> meant = nearMiss(typed, words);
    if (!meant)
        return {};
    return "; did you mean " + printable(words[*meant]) + "?";
}

std::string argumentErrorText(const ArgumentError &error)
{
    using Kind = ArgumentError::Kind;
    const std::string given = quoted(error.given);
    switch (error.kind) {
    // The timed form's two texts go out unchanged, without the argument. refusedArgumentText()
    // names it on a line of its own, so a script that matches the fixed text still finds it.
    case Kind::NotNumeric:
        return NotNumericText;
    case Kind::BadCommand:
        return BadCommandText;
    case Kind::UnknownOption: {
        // The whole list of first options is searched here, unlike in longOptions(), as the
        // argument was meant as an option.
        const std::string meant = didYouMeanText(error.given, firstArgumentOptions());
        return "unknown option " + doubleQuoted(error.given) + meant +
               " (korvanel --help lists them)";
    }
    case Kind::NotAnAction: {
        // The forms are listed either way, but a suggestion moves them into brackets. If "--frie"
        // is taken for --fire, the text reads "'--frie': not an action; did you mean --fire? (the
        // actions are ...)".
        const std::string meant = didYouMeanText(error.given, actionSpellings());
        if (meant.empty())
            return given + ": not an action; the actions are " + allForms();
        return given + ": not an action" + meant + " (the actions are " + allForms() + ")";
    }
    case Kind::AimMissing:
        return "--aim needs PAN,TILT in degrees or a target's name";
    case Kind::AimNotPanTilt:
        return "--aim " + given + ": PAN and TILT are numbers of degrees, as in --aim 120.5,10";
    case Kind::AimOneNumber:
        return "--aim " + given + ": give PAN and TILT, as in --aim 120,10, or a target's name";
    case Kind::AimNotAName:
        return "--aim " + given + ": neither PAN,TILT nor a target's name";
    case Kind::ShotsOutOfRange:
        // The upper limit is read from MaxShots, so the message follows a change of the constant.
        return "--fire " + given + ": the number of shots is a whole number from 1 to " +
               std::to_string(MaxShots);
    case Kind::DeviceMissing:
        return "--device needs a launcher's port or node, as korvanel --list shows them";
    case Kind::DeviceMisplaced: {
        // An empty `given` means there is no following argument to quote, so the sentence ends
        // before "not before".
        if (error.given.empty())
            return "--device WHICH goes before the actions, --service or --watch";
        // The candidates are what may follow --device WHICH: the actions, --service and --watch.
        // An option added to the sentence belongs in this list too.
        std::vector<std::string_view> meant = actionSpellings();
        meant.push_back(ServiceOption);
        meant.push_back(WatchOption);
        return "--device WHICH goes before the actions, --service or --watch, not before " + given +
               didYouMeanText(error.given, meant);
    }
    case Kind::DeviceTwice:
        return "--device is given twice: --service serves one launcher";
    case Kind::AfterService:
        return "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, "
               "not " +
               given + didYouMeanText(error.given, {DeviceOption, IdleExitOption});
    case Kind::DebugMisplaced:
        // The conditional needs std::string on its empty side, so that both sides have one type
        // and "not before" appears only with an argument to name.
        return "--debug goes first, before the actions, --service or --watch" +
               (error.given.empty() ? std::string() : ", not before " + given);
    case Kind::IdleExitMissing:
        return "--idle-exit needs a number of seconds, from " + idleExitRange();
    case Kind::IdleExitOutOfRange:
        return "--idle-exit " + given + ": the seconds are a whole number from " + idleExitRange();
    case Kind::IdleExitTwice:
        return "--idle-exit is given twice";
    case Kind::IdleExitMisplaced:
        return "--idle-exit SECONDS goes after --service";
    case Kind::NotASource:
        return "--watch " + given + ": " + WatchSourceFormsText;
    case Kind::AfterWatch:
        return "--watch takes one SOURCE after it at most, not " + given;
    }
    // Reached only by a kind that no case above handles. A new kind needs its own case, or its
    // user is told about a duration.
    return NotNumericText;
}

std::vector<std::string> argumentErrorLines(const ArgumentError &error)
{
    // The fixed sentence has to stay first, and the explanation follows it only for a timed run.
    // Other errors already name their argument, or what is absent, in the one line.
    std::vector<std::string> lines{programLine(argumentErrorText(error))};
    if (error.ofTimedForm())
        lines.push_back(programLine(refusedArgumentText(error)));
    return lines;
}

} // namespace korvanel
