#include "ArgumentCheck.h"

namespace korvanel {

std::optional<std::string> CheckArguments(const Invocation &invocation)
{
    if (const auto *error = std::get_if<ArgumentError>(&invocation))
        return argumentErrorText(*error);
    return std::nullopt;
}

} // namespace korvanel
