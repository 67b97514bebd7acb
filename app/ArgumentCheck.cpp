#include "ArgumentCheck.h"

namespace korvanel {

std::optional<ArgumentRefusal> CheckArguments(const Invocation &invocation)
{
    const auto *error = std::get_if<ArgumentError>(&invocation);
    if (!error)
        return std::nullopt;
    ArgumentRefusal refusal{argumentErrorLines(*error), std::nullopt};
    if (error->ofTimedForm())
        refusal.boxText = argumentErrorText(*error);
    return refusal;
}

} // namespace korvanel
