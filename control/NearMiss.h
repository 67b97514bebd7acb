#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace korvanel {

// The word among `words` that `typed` most likely meant, for a "did you mean" after a typo;
// nothing when none is near. Letter case counts for nothing (ASCII A-Z only). In this order:
// a word that differs from `typed` in letter case alone; else the one word `typed` begins
// (a prefix of one word only, not of several); else the word fewest edits away, an edit being
// a letter inserted, deleted or changed, or two neighbours swapped (the optimal string
// alignment distance), at most two of them and fewer than half the longer word's length, so
// that a short word is not "near" one it shares nothing with ("3s" is two edits from "-V").
// Between equally near words the one first in `words` wins. Returns the index in `words`.
std::optional<std::size_t> nearMiss(std::string_view typed,
                                    const std::vector<std::string_view> &words);

} // namespace korvanel
