#pragma once

#include "KnownPositions.h"
#include "LauncherState.h"
#include "LinuxNodeProbe.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel {

namespace hid {
class HidOs;
}

// One device with the launcher's IDs the system shows, and whether the program could drive it
// (not when its reports are another kind of device's: isLauncher).
struct ListedLauncher {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string port; // empty when it reports none
    LauncherState state;
};

// Whether korvanel keeps travel times for a launcher, as far as the settings file tells.
enum class Calibration { Calibrated, NotCalibrated, Unknown };

// Looks at a node without opening it (hid::probeNode on Linux).
using NodeProber = std::function<hid::NodeProbe(const std::string &node)>;

// Who serves the session bus (servingKorvanel), asked only of a list in which a launcher is in
// use.
using ServerLook = std::function<std::optional<BusServer>()>;

// Every device with the launcher's IDs `os` lists, judged (launcherStateOf) from its report
// descriptor and what `probe` finds on its node; one in use by the korvanel `server` gives is
// served by it (servedState). Opens nothing and sends nothing.
std::vector<ListedLauncher> listLaunchers(hid::HidOs &os, const NodeProber &probe,
                                          const ServerLook &server = {});

// The list as printed on standard output: a line a launcher (its node, its port, its IDs,
// `calibration` of it and whether it can be driven), each one that cannot be driven followed
// by what to do about it.
std::string launcherListText(const std::vector<ListedLauncher> &launchers,
                             const std::function<Calibration(const ListedLauncher &)> &calibration);

// The same list for programs (--list --json): one JSON array, an object a device with its
// node, port (null for none), vendor_id and product_id, calibrated (null when unknown), verdict
// (verdictKeyword) and words (verdictText), and a line end.
std::string launcherListJson(const std::vector<ListedLauncher> &launchers,
                             const std::function<Calibration(const ListedLauncher &)> &calibration);

// A launcher's verdict as a keyword that stays as it is whatever the words say: ready,
// no-access, in-use, served, no-output-report, no-input-report, unreadable, not-opened.
std::string_view verdictKeyword(const LauncherState &state);

// How many of `listed` are launchers (isLauncher), for calibrationOf.
std::size_t launcherCount(const std::vector<ListedLauncher> &listed);

// Whether `launcher`, one of `launchers` launchers, has travel times in `positions`
// (travelFor).
Calibration calibrationOf(const KnownPositions &positions, const ListedLauncher &launcher,
                          std::size_t launchers);

// ExitDone when at least one launcher can be driven, else ExitNoDrivableLauncher, so a script
// can ask before it runs. A launcher whose holder cannot be told counts as one that can: the
// list says what is not known, and a run that finds it held says so.
int launcherListStatus(const std::vector<ListedLauncher> &launchers);

} // namespace korvanel
