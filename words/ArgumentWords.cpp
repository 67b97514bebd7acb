#include "ArgumentWords.h"

#include "ActionArguments.h"
#include "IdleExit.h"
#include "PrintableText.h"

namespace korvanel {

namespace {

// The user's text inside ours, quoted and made safe to print.
std::string quoted(std::string_view text)
{
    return '\'' + printable(text) + '\'';
}

// Every form --help lists, in its order: what a wrong action is told.
std::string allForms()
{
    std::string forms;
    for (const ActionOption &option : actionOptions()) {
        for (const ActionUsage &usage : option.usages) {
            if (!forms.empty())
                forms += ' ';
            forms += usage.form;
        }
    }
    return forms;
}

// The seconds --idle-exit takes, as "1 to 86400".
std::string idleExitRange()
{
    return std::to_string(MinIdleExit.count()) + " to " + std::to_string(MaxIdleExit.count());
}

} // namespace

std::string argumentErrorText(const ArgumentError &error)
{
    using Kind = ArgumentError::Kind;
    const std::string given = quoted(error.given);
    switch (error.kind) {
    case Kind::NotNumeric:
        return NotNumericText;
    case Kind::BadCommand:
        return BadCommandText;
    case Kind::NotAnAction:
        return given + ": not an action; the actions are " + allForms();
    case Kind::AimMissing:
        return "--aim needs PAN,TILT in degrees or a target's name";
    case Kind::AimNotPanTilt:
        return "--aim " + given + ": PAN and TILT are numbers of degrees, as in --aim 120.5,10";
    case Kind::AimOneNumber:
        return "--aim " + given + ": give PAN and TILT, as in --aim 120,10, or a target's name";
    case Kind::AimNotAName:
        return "--aim " + given + ": neither PAN,TILT nor a target's name";
    case Kind::ShotsOutOfRange:
        return "--fire " + given + ": the number of shots is a whole number from 1 to " +
               std::to_string(MaxShots);
    case Kind::DeviceMissing:
        return "--device needs a launcher's port or node, as korvanel --list shows them";
    case Kind::DeviceMisplaced:
        return "--device WHICH goes before the actions or --service" +
               (error.given.empty() ? std::string() : ", not before " + given);
    case Kind::DeviceTwice:
        return "--device is given twice: --service serves one launcher";
    case Kind::AfterService:
        return "--service takes nothing after it but --device WHICH and --idle-exit SECONDS, "
               "not " +
               given;
    case Kind::IdleExitMissing:
        return "--idle-exit needs a number of seconds, from " + idleExitRange();
    case Kind::IdleExitOutOfRange:
        return "--idle-exit " + given + ": the seconds are a whole number from " + idleExitRange();
    case Kind::IdleExitTwice:
        return "--idle-exit is given twice";
    case Kind::IdleExitMisplaced:
        return "--idle-exit SECONDS goes after --service";
    }
    return NotNumericText;
}

} // namespace korvanel
