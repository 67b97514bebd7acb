#include "CommandWords.h"

#include "ControlState.h"

#include <array>
#include <string>
#include <utility>

namespace korvanel {

std::optional<Selector> selectorForWord(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, Selector>, 6> words{{
        {"up", Selector::Up},
        {"down", Selector::Down},
        {"left", Selector::Left},
        {"right", Selector::Right},
        {"fire", Selector::Fire},
        {"slow", Selector::Slow},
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
