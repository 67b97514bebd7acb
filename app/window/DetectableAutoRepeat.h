#pragma once

namespace korvanel {

// On X11, asks the server not to send the release/press pairs it fakes while a key is held.
// Qt marks such pairs as auto-repeat only when the press has already arrived by the time it
// reads the release, which a loaded machine misses: a held arrow key then looks released and
// the launcher stutters. Does nothing on other platforms.
void useDetectableAutoRepeat();

} // namespace korvanel
