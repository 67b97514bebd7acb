// Run by the build: makes the bash completion from its template, the actions and the options
// of a first argument filled in from the tables the program parses them by, so the two never
// differ.
//
//     korvanel-make-completion TEMPLATE OUTPUT
#include "ActionArguments.h"
#include "Invocation.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::string_view ActionsPlaceholder = "@ACTIONS@";
constexpr std::string_view OptionsPlaceholder = "@OPTIONS@";

int fail(const std::string &line)
{
    std::cerr << "korvanel-make-completion: " << line << '\n';
    return 1;
}

// The template puts the lists inside single quotes: a spelling must not end them.
bool quotable(std::string_view spelling)
{
    for (char ch : spelling) {
        if (!(ch == '-' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
            return false;
    }
    return !spelling.empty();
}

// Puts `list` where `placeholder` stands, once; false when it does not stand there once.
bool fillIn(std::string &text, std::string_view placeholder, const std::string &list)
{
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos || text.find(placeholder, at + 1) != std::string::npos)
        return false;
    text.replace(at, placeholder.size(), list);
    return true;
}

// The spellings, blank-separated; nothing when one cannot be quoted.
std::optional<std::string> joined(const std::vector<std::string_view> &spellings)
{
    std::string list;
    for (const std::string_view spelling : spellings) {
        if (!quotable(spelling))
            return std::nullopt;
        list += (list.empty() ? "" : " ") + std::string(spelling);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail("usage: korvanel-make-completion TEMPLATE OUTPUT");
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream read;
    if (!in || !(read << in.rdbuf()))
        return fail(std::string("cannot read ") + argv[1]);
    std::string text = read.str();

    std::vector<std::string_view> actionSpellings;
    for (const korvanel::ActionOption &option : korvanel::actionOptions())
        actionSpellings.push_back(option.spelling);
    const std::optional<std::string> actions = joined(actionSpellings);
    const std::optional<std::string> options = joined(korvanel::firstArgumentOptions());
    if (!actions || !options)
        return fail("cannot quote an option or an action");
    if (!fillIn(text, ActionsPlaceholder, *actions) || !fillIn(text, OptionsPlaceholder, *options))
        return fail(std::string(argv[1]) + ": needs " + std::string(ActionsPlaceholder) + " and " +
                    std::string(OptionsPlaceholder) + " once each");

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
