#pragma once

#include <string>
#include <string_view>

namespace korvanel::hid {

// The port a HID device hangs on, from its physical path `phys` (what HIDIOCGRAWPHYS and
// udev's HID_PHYS tell): the path without a trailing "/inputN", so that
// usb-0000:00:14.0-2/input0 is usb-0000:00:14.0-2. Empty when the device reports none.
std::string portOfPhys(std::string_view phys);

} // namespace korvanel::hid
