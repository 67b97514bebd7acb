/*
 * Ties a window to an ActionService by filling a table of callbacks: requests from the bus go in
 * through these to the window, and the window's own changes go back out through onShownChanged.
 * The callbacks hold the window by reference, so it must outlive the returned service.
 */
#include "WindowService.h"

#include "ActionService.h"
#include "StderrLines.h"
#include "Unit1.h"

namespace korvanel {

std::unique_ptr<ActionService> serveThrough(TwPindle &wPindle, QDBusConnection connection,
                                            QProcessEnvironment environment)
{
    ActionService::Front front;
    front.start = [&wPindle](const ActionSetup &setup, std::function<void(const ChainEnd &)> done) {
        wPindle.runRemote(setup.actions, setup.settings, std::move(done), setup.given);
    };
    front.stop = [&wPindle](StoppedBy by) { wPindle.stopRemote(by); };
    front.hold = [&wPindle](bool held) { wPindle.holdRemote(held); };
    front.busy = [&wPindle] { return wPindle.actionRunning(); };
    front.activity = [&wPindle] { return wPindle.activity(); };
    front.launcher = [&wPindle] { return wPindle.launcherWords(); };
    front.position = [&wPindle] { return wPindle.position(); };
    front.launchers = [&wPindle] { return wPindle.launchers(); };
    front.say = [](const std::string &line) { sayOnStderr(line); };
    // The keys are the desk's, bus or no bus: the window goes on.
    front.busGone = [&wPindle] { wPindle.showBusGone(); };
    front.launcherLent = [&wPindle] { wPindle.lookAgain(); };
    front.launcherKept = [&wPindle](int pid) { wPindle.showKeptByService(pid); };
    auto service = std::make_unique<ActionService>(std::move(front), std::move(environment));
    // A result that tests true means the service could not start; it is destroyed here with its
    // callbacks, before the window has been given any pointer to it.
    if (service->serve(std::move(connection)))
        return nullptr;
    // The window gets a plain pointer, not ownership: the caller must keep the returned service
    // for as long as the window may call this.
    wPindle.onShownChanged = [served = service.get()] { served->shownChanged(); };
    return service;
}

} // namespace korvanel
