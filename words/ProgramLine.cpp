#include "ProgramLine.h"

namespace korvanel {

std::string programLine(const std::string &detail)
{
    return "korvanel: " + detail;
}

} // namespace korvanel
