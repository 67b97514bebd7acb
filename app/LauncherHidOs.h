#pragma once

#include "HidOs.h"

#include <memory>

namespace korvanel {

// The Linux HID services as the program uses them: only launchers are ever listed and opened.
// Other HID devices are none of our business, and a keyboard we may not open must not draw a
// permission message.
std::unique_ptr<hid::HidOs> launcherHidOs();

} // namespace korvanel
