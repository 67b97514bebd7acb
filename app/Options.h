#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvanel {

namespace hid {
class HidOs;
}

// What the first argument asks for, looked at before the argument check: a run, or one of
// the options that answer on standard output and run nothing.
enum class Request { Run, Help, Version, List };

Request requestOf(const std::vector<std::string> &args);

std::string helpText();
std::string versionText();

// Puts `text` on `out`, then closes it. Nothing when all of it went out; else the errno of the
// first failure, 0 when it gave none. The close counts: NFS, say, may report a lost write
// only then.
std::optional<int> writeAndClose(std::FILE *out, const std::string &text);

// Answers a request other than a run on standard output and gives the exit status; nothing
// for a run. Creates no window, shows no box, opens no device for writing; `makeHidOs` gives
// what --list finds launchers through. An answer that cannot be written ends with a line on
// standard error and ExitWriteFailed.
std::optional<int> answerRequest(const std::vector<std::string> &args,
                                 const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs);

} // namespace korvanel
