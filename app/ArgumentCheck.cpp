#include "ArgumentCheck.h"

#include "CommandWords.h"
#include "IntegerText.h"

namespace korvanel {

std::vector<std::string> programArguments(int argc, const char *const *argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] && argv[i][0] != '\0')
            args.emplace_back(argv[i]);
    }
    return args;
}

std::optional<std::string> CheckArguments(const std::vector<std::string> &args)
{
    if (args.empty())
        return std::nullopt;
    if (!parseInteger(args.front()))
        return NotNumericText;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (!selectorForWord(args[i]))
            return BadCommandText;
    }
    return std::nullopt;
}

} // namespace korvanel
