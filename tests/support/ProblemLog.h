#pragma once

#include "HidOs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace korvanel::test {

// What the HID layer and the window told the user during a test. Nothing may be told that a
// test does not expect: a test that expects a problem takes it with expectProblem(), and the
// fixture calls expectNoneLeft() when the test ends, so any other fails the test.
class ProblemLog {
  public:
    // Give it to the controller's or the window's onProblem.
    hid::ProblemHandler handler()
    {
        return [this](const hid::HidProblem &problem) { told_.push_back(problem); };
    }

    // Takes the first problem of this kind told so far, for the test to look at; fails the
    // test when none was told.
    hid::HidProblem expectProblem(hid::HidProblem::Kind kind)
    {
        const auto it = std::find_if(told_.begin(), told_.end(),
                                     [kind](const hid::HidProblem &p) { return p.kind == kind; });
        if (it == told_.end()) {
            ADD_FAILURE() << "expected a problem " << kindName(kind) << ", but " << describe();
            return {};
        }
        const hid::HidProblem problem = *it;
        told_.erase(it);
        return problem;
    }

    // Fails the test for each problem told that was not taken, and forgets them.
    void expectNoneLeft()
    {
        if (!told_.empty())
            ADD_FAILURE() << "unexpected: " << describe();
        told_.clear();
    }

    bool empty() const { return told_.empty(); }
    std::size_t size() const { return told_.size(); }

  private:
    static const char *kindName(hid::HidProblem::Kind kind)
    {
        using Kind = hid::HidProblem::Kind;
        switch (kind) {
        case Kind::NoAccess:
            return "NoAccess";
        case Kind::NotOpened:
            return "NotOpened";
        case Kind::InUse:
            return "InUse";
        case Kind::NotHeld:
            return "NotHeld";
        case Kind::NoHotplug:
            return "NoHotplug";
        case Kind::NoDeviceList:
            return "NoDeviceList";
        case Kind::NoUdevDaemon:
            return "NoUdevDaemon";
        case Kind::StopNotWritten:
            return "StopNotWritten";
        case Kind::CommandNotWritten:
            return "CommandNotWritten";
        case Kind::CommandsWrittenAgain:
            return "CommandsWrittenAgain";
        case Kind::NoLastResortStop:
            return "NoLastResortStop";
        }
        return "?";
    }

    std::string describe() const
    {
        if (told_.empty())
            return "none was told";
        std::string text = "told:";
        for (const hid::HidProblem &p : told_)
            text += std::string(" ") + kindName(p.kind) + "(" + p.node + ")";
        return text;
    }

    std::vector<hid::HidProblem> told_;
};

} // namespace korvanel::test
