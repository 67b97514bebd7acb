#pragma once

#include "FakeHidOs.h"
#include "HidController.h"
#include "ProblemLog.h"
#include "WaitFor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvanel::test {

inline constexpr std::uint16_t LauncherVid = 0x1941;
inline constexpr std::uint16_t LauncherPid = 0x8021;
inline constexpr std::uint16_t KeyboardVid = 0x046D;
inline constexpr std::uint16_t KeyboardPid = 0xC31C;

// A controller over the fake system, with arrival and removal logged as "+instance" and
// "-instance", and the problems it tells in `problems`. The fake outlives the controller, so tests
// can look at it afterwards.
class ControllerFixture : public ::testing::Test {
  protected:
    // A problem the test did not take with problems.expectProblem() fails it.
    void TearDown() override { problems.expectNoneLeft(); }

    void plugLauncher(const std::string &instance)
    {
        fake.plug(instance, LauncherVid, LauncherPid, 8, 8);
    }

    // Makes the controller and sets the logging handlers, as the window does right after
    // construction; runs the first scan unless told not to.
    void start(bool firstScan = true)
    {
        controller = std::make_unique<hid::HidController>(fake.share());
        controller->onArrival = [this](hid::HidDevice *d) {
            events.push_back("+" + d->instance());
        };
        controller->onRemoval = [this](hid::HidDevice *d) {
            events.push_back("-" + d->instance());
        };
        controller->onProblem = problems.handler();
        if (firstScan) {
            runPostedEvents();
        }
    }

    // Runs what is queued on the event loop, the first scan and report hand-overs included.
    static void runPostedEvents() { QCoreApplication::sendPostedEvents(); }

    std::vector<std::string> listed() const
    {
        std::vector<std::string> instances;
        for (const hid::HidDevice *device : controller->devices()) {
            instances.push_back(device->instance());
        }
        return instances;
    }

    FakeHidOs fake;
    std::unique_ptr<hid::HidController> controller;
    std::vector<std::string> events;
    ProblemLog problems;
};

} // namespace korvanel::test
