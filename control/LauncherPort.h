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

} // namespace korvanel
