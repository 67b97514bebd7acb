#include "IdleExit.h"

namespace korvanel {

bool inUse(const ServiceUse &use)
{
    return use.actionRunning || use.callInProgress || use.lent;
}

bool IdleWait::over(const ServiceUse &use, TimePoint now)
{
    if (inUse(use)) {
        since_.reset();
        return false;
    }
    // The first look after a use: the wait starts here, not at the use's end, which nobody saw.
    if (!since_)
        since_ = now;
    return now - *since_ >= after_;
}

} // namespace korvanel
