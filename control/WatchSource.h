#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanel {

// The CI a watch follows, as `--watch SOURCE` or `source=` under [watch] names it:
//   github:OWNER/REPO        the repository's workflow runs
//   gitlab:GROUP/PROJECT     a project's pipelines, under any depth of groups
//   jenkins:URL              a job's builds, URL being the job's page (http:// or https://)
enum class CiKind { GitHub, GitLab, Jenkins };

struct WatchSource {
    CiKind kind = CiKind::GitHub;
    std::string project; // OWNER/REPO, GROUP/.../PROJECT, or the job's URL as given

    bool operator==(const WatchSource &) const = default;
};

// Each name of a repository, group or project path: 1 to MaxProjectNameLength letters,
// digits, '.', '_' or '-', and neither "." nor "..": nothing that could leave the path of the
// API it is put into.
inline constexpr std::size_t MaxProjectNameLength = 100;

// The source `text` names, or none when it is none of the forms above. A Jenkins URL is only
// looked at for its scheme here; its host is checked where it is parsed as a URL.
std::optional<WatchSource> parseWatchSource(std::string_view text);

// The source as a line names it: "github:acme/widgets".
std::string sourceSpelling(const WatchSource &source);

// Whether `host`, as a URL parser gives it (lower case, IPv6 without brackets), is this
// machine: 127.0.0.0/8 in dotted decimal, ::1 or `localhost`. Plain http goes nowhere else.
bool isLoopbackHost(std::string_view host);

} // namespace korvanel
