#pragma once

#include "Invocation.h"

namespace korvanel {

// korvanel --watch: the settings and the token are read and checked before anything is sent;
// a fault ends with 10 and one line naming the key or the file.
int runWatch(const WatchCi &watch, const char *programPath);

} // namespace korvanel
