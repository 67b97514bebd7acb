#include "NearMiss.h"

#include <algorithm>
#include <string>

namespace korvanel {

namespace {

// At most this many edits make a near miss.
constexpr std::size_t MaxNearEdits = 2;

std::string lowered(std::string_view text)
{
    std::string lower(text);
    for (char &ch : lower) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return lower;
}

// The optimal string alignment distance: inserts, deletes, changes and swaps of neighbours,
// no substring edited twice.
std::size_t editDistance(const std::string &a, const std::string &b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

std::optional<std::size_t> nearMiss(std::string_view typed,
                                    const std::vector<std::string_view> &words)
{
    const std::string lower = lowered(typed);
    std::vector<std::string> candidates;
    candidates.reserve(words.size());
    for (const std::string_view word : words)
        candidates.push_back(lowered(word));

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (candidates[i] == lower)
            return i;
    }
    std::optional<std::size_t> prefixed;
    std::size_t prefixes = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!lower.empty() && candidates[i].starts_with(lower)) {
            ++prefixes;
            prefixed = i;
        }
    }
    if (prefixes == 1)
        return prefixed;

    std::optional<std::size_t> nearest;
    std::size_t fewest = MaxNearEdits + 1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string &word = candidates[i];
        const std::size_t longer = std::max(word.size(), lower.size());
        // Lengths further apart are more edits away: a huge typed word is never measured.
        if (longer - std::min(word.size(), lower.size()) > MaxNearEdits)
            continue;
        const std::size_t edits = editDistance(lower, word);
        if (edits < fewest && 2 * edits < longer) {
            fewest = edits;
            nearest = i;
        }
    }
    return nearest;
}

} // namespace korvanel
