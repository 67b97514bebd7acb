#include "CommandWords.h"

#include "ControlState.h"

#include <array>
#include <string>
#include <utility>

namespace korvanel {

namespace {

constexpr std::array<std::pair<std::string_view, Selector>, 6> Words{{
    {"up", Selector::Up},
    {"down", Selector::Down},
    {"left", Selector::Left},
    {"right", Selector::Right},
    {"fire", Selector::Fire},
    {"slow", Selector::Slow},
}};

} // namespace

const std::vector<std::string_view> &commandWords()
{
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> all;
        for (const auto &entry : Words)
            all.push_back(entry.first);
        return all;
    }();
    return words;
}

std::optional<Selector> selectorForWord(std::string_view word)
{
    std::string lowered(word);
    for (char &ch : lowered) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    for (const auto &[text, selector] : Words) {
        if (lowered == text)
            return selector;
    }
    return std::nullopt;
}

} // namespace korvanel
