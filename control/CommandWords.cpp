#include "CommandWords.h"

#include "ControlState.h"

#include <array>
#include <string>
#include <utility>

namespace korvanel {

std::optional<std::uint8_t> SelectorForWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 6> words{{
        {"up", SelUp},
        {"down", SelDown},
        {"left", SelLeft},
        {"right", SelRight},
        {"fire", SelFire},
        {"slow", SelSlow},
    }};
    std::string lowered(word);
    for (char &ch : lowered) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    for (const auto &[text, selector] : words) {
        if (lowered == text)
            return selector;
    }
    return std::nullopt;
}

} // namespace korvanel
