#include "LauncherHidOs.h"

#include "Launcher.h"
#include "LinuxHidOs.h"

namespace korvanel {

std::unique_ptr<hid::HidOs> launcherHidOs()
{
    using hid::LinuxHidOs;
    return std::make_unique<LinuxHidOs>(
        std::vector<LinuxHidOs::Match>{{LauncherVendorId, LauncherProductId}});
}

} // namespace korvanel
