#include "WatchWords.h"

namespace korvanel {

std::string watchNotBuiltText()
{
    return "--watch: the settings and the token file are acceptable, but this korvanel cannot "
           "poll a CI yet";
}

} // namespace korvanel
