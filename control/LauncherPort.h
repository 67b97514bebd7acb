#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvanel {

// Launchers of one model report nothing that tells them apart: no serial number, no strings.
// The USB port they hang on does, and it stays the same for a port across re-plugs
// (hid::portOfPhys reads it).

// The longest port: the kernel keeps a HID device's physical path in 64 bytes.
inline constexpr std::size_t MaxPortLength = 63;

// Whether `text` can be a port a user types back: 1 to MaxPortLength letters, digits and
// . _ : + -, so it needs no quoting in a shell, a settings file's section name or a bus call,
// and can never be a path.
bool isPortName(std::string_view text);

// What a choice of launcher names: a node's short name, hidraw and digits as the kernel and
// udev call it, is the node in /dev; anything else as given. No port is spelled so: the
// kernel's transports report usb-..., i2c-... or an address with colons, and only a virtual
// (uhid) device could report "hidraw0", which is then named by its node.
std::string chosenName(std::string_view which);

} // namespace korvanel
