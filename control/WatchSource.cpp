/*
 * Parses a watch source of the form kind:project, spells it back, and tells whether a host is the
 * machine itself. One table of prefixes serves both directions, so a kind added there is read and
 * written alike. What follows the prefix is checked by kind: names separated by slashes for GitHub
 * and GitLab, a web address for Jenkins.
 */
#include "WatchSource.h"

#include <array>
#include <charconv>

namespace korvanel {

namespace {

struct Prefix {
    CiKind kind;
    std::string_view text;
};
constexpr std::array<Prefix, 3> Prefixes{{
    {CiKind::GitHub, "github:"},
    {CiKind::GitLab, "gitlab:"},
    {CiKind::Jenkins, "jenkins:"},
}};

bool isNameChar(char ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '.' || ch == '_' || ch == '-';
}

bool isProjectName(std::string_view name)
{
    // "." and ".." are made of allowed characters but mean steps in a path, so they are refused by
    // name.
    if (name.empty() || name.size() > MaxProjectNameLength || name == "." || name == "..")
        return false;
    for (const char ch : name)
        if (!isNameChar(ch))
            return false;
    return true;
}

// The number of names in `path`, each one a project name; 0 when one is not.
std::size_t namesIn(std::string_view path)
{
    std::size_t names = 0;
    for (;;) {
        const std::size_t slash = path.find('/');
        // An empty name fails too, so a leading, trailing or doubled slash makes the count 0,
        // while "group/sub/app" gives 3.
        if (!isProjectName(path.substr(0, slash)))
            return 0;
        ++names;
        if (slash == std::string_view::npos)
            return names;
        path.remove_prefix(slash + 1);
    }
}

bool isJobUrl(std::string_view url)
{
    for (const std::string_view scheme :
         {std::string_view("http://"), std::string_view("https://")})
        if (url.starts_with(scheme) && url.size() > scheme.size())
            return true;
    return false;
}

} // namespace

std::optional<WatchSource> parseWatchSource(std::string_view text)
{
    for (const Prefix &prefix : Prefixes) {
        if (!text.starts_with(prefix.text))
            continue;
        const std::string_view rest = text.substr(prefix.text.size());
        const std::size_t names = prefix.kind == CiKind::Jenkins ? 0 : namesIn(rest);
        // GitHub takes exactly an owner and a repository; GitLab groups can nest, so any number
        // from two up fits.
        const bool fits = prefix.kind == CiKind::GitHub   ? names == 2
                          : prefix.kind == CiKind::GitLab ? names >= 2
                                                          : isJobUrl(rest);
        if (!fits)
            return std::nullopt;
        return WatchSource{prefix.kind, std::string(rest)};
    }
    return std::nullopt;
}

std::string sourceSpelling(const WatchSource &source)
{
    for (const Prefix &prefix : Prefixes)
        if (prefix.kind == source.kind)
            return std::string(prefix.text) + source.project;
    return source.project;
}

bool isLoopbackHost(std::string_view host)
{
    // These are compared exactly; a name in other letter case falls through to the octets and
    // fails there.
    if (host == "localhost" || host == "::1")
        return true;
    // Four decimal octets, the first 127.
    int octets = 0;
    int first = -1;
    while (octets < 4) {
        int value = -1;
        // Reads one octet from the front. The digit count refuses forms such as 0001, whose value
        // alone would pass.
        const auto [end, problem] = std::from_chars(host.data(), host.data() + host.size(), value);
        const std::size_t digits = static_cast<std::size_t>(end - host.data());
        if (problem != std::errc() || digits == 0 || digits > 3 || value < 0 || value > 255)
            return false;
        // -1 stands for not read yet, so a first octet of 0 is kept and not replaced by a later
        // 127.
        if (first < 0)
            first = value;
        ++octets;
        host.remove_prefix(digits);
        if (octets < 4) {
            if (!host.starts_with('.'))
                return false;
            host.remove_prefix(1);
        }
    }
    return host.empty() && first == 127;
}

} // namespace korvanel
