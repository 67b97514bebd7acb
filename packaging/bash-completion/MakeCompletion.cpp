// Run by the build: makes the bash completion from its template, the actions filled in from
// the table the program parses them by, so the two never differ.
//
//     korvanel-make-completion TEMPLATE OUTPUT
#include "ActionArguments.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr std::string_view Placeholder = "@ACTIONS@";

int fail(const std::string &line)
{
    std::cerr << "korvanel-make-completion: " << line << '\n';
    return 1;
}

// The template puts the list inside single quotes: a spelling must not end them.
bool quotable(std::string_view spelling)
{
    for (char ch : spelling) {
        if (!(ch == '-' || (ch >= 'a' && ch <= 'z')))
            return false;
    }
    return !spelling.empty();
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

    const std::size_t at = text.find(Placeholder);
    if (at == std::string::npos || text.find(Placeholder, at + 1) != std::string::npos)
        return fail(std::string(argv[1]) + ": needs " + std::string(Placeholder) + " once");
    std::string actions;
    for (const korvanel::ActionOption &option : korvanel::actionOptions()) {
        if (!quotable(option.spelling))
            return fail("cannot quote the action " + std::string(option.spelling));
        if (!actions.empty())
            actions += ' ';
        actions += option.spelling;
    }
    text.replace(at, Placeholder.size(), actions);

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        return fail(std::string("cannot write ") + argv[2]);
    return 0;
}
