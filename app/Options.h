#pragma once

#include "Invocation.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvanel {

namespace hid {
class HidOs;
}

// Puts `text` on `out` and flushes it, for more to follow. Nothing when all of it went out;
// else the errno of the failure, 0 when it gave none.
std::optional<int> writeOut(std::FILE *out, const std::string &text);

// Puts `text` on `out`, then closes it. Nothing when all of it went out; else the errno of the
// first failure, 0 when it gave none. The close counts: NFS, say, may report a lost write
// only then.
std::optional<int> writeAndClose(std::FILE *out, const std::string &text);

// Answers an option (help, version, list) on standard output and gives the exit status;
// nothing for any other invocation, an argument error included. Creates no window, shows no
// box, opens no device for writing; `makeHidOs` gives what --list finds launchers through. An
// answer that cannot be written ends with a line on standard error and ExitWriteFailed.
std::optional<int> answerRequest(const Invocation &invocation,
                                 const std::function<std::unique_ptr<hid::HidOs>()> &makeHidOs);

} // namespace korvanel
