// The lines for arguments that are not acceptable, kind by kind.
#include "ArgumentWords.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

using Kind = ArgumentError::Kind;

// Each row builds one ArgumentError from a kind and the argument as typed, and the whole line it
// turns into is compared, so a changed comma fails too. An empty `given` stands for a fault with
// no argument to quote. DebugMisplaced is tried both ways: with "" the line ends at "--watch", and
// with "--list" it goes on with ", not before '--list'".
TEST(ArgumentWords, SayEachFaultWithTheArgumentAsTyped)
{
    // The NotAnAction rows share this list. It follows a semicolon when nothing typed comes near
    // an action, as with "3000", and moves into brackets behind the suggestion when something
    // does, as with "--hme".
    const std::string actions =
        "the actions are --home --calibrate --aim PAN,TILT --aim NAME --fire [N] --targets";
    // One fault and the complete line expected for it; a new kind of fault needs at least one row
    // here, since nothing in the loop notices a kind that is left out.
    struct Row {
        Kind kind;
        // A C string, so an argument in this table ends at its first zero byte; other control
        // characters can be written as escapes.
        const char *given;
        // A std::string, not a pointer like `given`, because some rows join `actions` to their
        // text at run time and the row has to own the result.
        std::string line;
    };
    // Each element spells out Row because the loop deduces the list's type from its elements. The
    // suggestions depend on where the argument stands: "--devcie" after --service is led to
    // --device, and "--wacth" after --device WHICH to --watch. An option spelled correctly but out
    // of place, such as "--home" after --service, gets no suggestion.
    for (const Row &row : {
             // Scripts may match these two, "duraction" and all.
             Row{Kind::NotNumeric, "",
                 "First parameter (duraction in milliseconds) needs to be "
                 "numeric!"},
             Row{Kind::BadCommand, "",
                 "Only the following commands are accepted: left right up down fire slow"},
             Row{Kind::NotAnAction, "3000", "'3000': not an action; " + actions},
             Row{Kind::NotAnAction, "--hme",
                 "'--hme': not an action; did you mean --home? (" + actions + ")"},
             Row{Kind::UnknownOption, "--verison",
                 "unknown option \"--verison\"; did you mean --version? (korvanel --help lists "
                 "them)"},
             Row{Kind::UnknownOption, "--\x1b]0;PWN\a",
                 "unknown option \"--\\x1b]0;PWN\\x07\" (korvanel --help lists them)"},
             Row{Kind::DebugMisplaced, "",
                 "--debug goes first, before the actions, --service or --watch"},
             Row{Kind::DebugMisplaced, "--list",
                 "--debug goes first, before the actions, --service or --watch, not before "
                 "'--list'"},
             // The user's text is made safe to print before it joins ours.
             Row{Kind::NotAnAction, "\x1b]0;PWN\a\nok",
                 "'\\x1b]0;PWN\\x07\\x0aok': not an action; " + actions},
             Row{Kind::AimMissing, "", "--aim needs PAN,TILT in degrees or a target's name"},
             Row{Kind::AimNotPanTilt, "12x,10",
                 "--aim '12x,10': PAN and TILT are numbers of degrees, as in --aim 120.5,10"},
             Row{Kind::AimOneNumber, "120",
                 "--aim '120': give PAN and TILT, as in --aim 120,10, or a target's name"},
             Row{Kind::AimNotAName, "-\x1b[2J",
                 "--aim '-\\x1b[2J': neither PAN,TILT nor a target's name"},
             Row{Kind::ShotsOutOfRange, "99999999999",
                 "--fire '99999999999': the number of shots is a whole number from 1 to 99"},
             Row{Kind::DeviceMisplaced, "--list",
                 "--device WHICH goes before the actions, --service or --watch, not before "
                 "'--list'"},
             Row{Kind::DeviceMisplaced, "--hme",
                 "--device WHICH goes before the actions, --service or --watch, not before "
                 "'--hme'; did you mean --home?"},
             Row{Kind::DeviceMisplaced, "--servce",
                 "--device WHICH goes before the actions, --service or --watch, not before "
                 "'--servce'; did you mean --service?"},
             Row{Kind::DeviceMisplaced, "--wacth",
                 "--device WHICH goes before the actions, --service or --watch, not before "
                 "'--wacth'; did you mean --watch?"},
             Row{Kind::AfterService, "--devcie",
                 "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, "
                 "not '--devcie'; did you mean --device?"},
             Row{Kind::AfterService, "--idle-exti",
                 "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, "
                 "not '--idle-exti'; did you mean --idle-exit?"},
             Row{Kind::DeviceTwice, "", "--device is given twice: --service serves one launcher"},
             Row{Kind::AfterService, "--home",
                 "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, "
                 "not '--home'"},
             Row{Kind::IdleExitMissing, "",
                 "--idle-exit needs a number of seconds, from 1 to 86400"},
             Row{Kind::IdleExitOutOfRange, "86401",
                 "--idle-exit '86401': the seconds are a whole number from 1 to 86400"},
             Row{Kind::IdleExitOutOfRange, "3\x1b[2J",
                 "--idle-exit '3\\x1b[2J': the seconds are a whole number from 1 to 86400"},
             Row{Kind::IdleExitTwice, "", "--idle-exit is given twice"},
             Row{Kind::IdleExitMisplaced, "", "--idle-exit SECONDS goes after --service"},
             Row{Kind::NotASource, "github:acme\x1b[2J",
                 "--watch 'github:acme\\x1b[2J': the source is github:OWNER/REPO, "
                 "gitlab:GROUP/PROJECT or jenkins:URL"},
             Row{Kind::AfterWatch, "x", "--watch takes one SOURCE after it at most, not 'x'"},
         }) {
        // The expected line is printed again on a failure, which tells rows of the same kind
        // apart.
        EXPECT_EQ(argumentErrorText(ArgumentError{row.kind, row.given}), row.line) << row.line;
    }
}

} // namespace
} // namespace korvanel
