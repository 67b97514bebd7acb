#include "ArgumentCheck.h"

namespace korvanel {

std::optional<std::string> CheckArguments(const Invocation &invocation)
{
    if (const auto *error = std::get_if<ArgumentError>(&invocation))
        return std::string(error->text());
    return std::nullopt;
}

} // namespace korvanel
