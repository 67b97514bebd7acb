#pragma once

#include "Capabilities.h"

#include <cstdint>
#include <span>

namespace korvanel::hid {

// The report lengths a HID report descriptor describes. Safe on any bytes: a descriptor that
// is truncated or malformed (bad Report ID, Pop without Push, Push nested too deep) gives all
// zeros, as a descriptor that could not be read; lengths too large for 16 bits saturate.
Capabilities parseReportDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace korvanel::hid
