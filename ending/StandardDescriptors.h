#pragma once

namespace korvanel {

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed. Run first thing: a file
// opened later would otherwise take the number, and a warning meant for standard error
// would go into it (the X connection, say, breaking the protocol stream).
void openStandardDescriptors();

} // namespace korvanel
