#include "WrittenCommands.h"

#include <cstdio>

namespace korvanel::test {

std::vector<std::string> WrittenCommands(const FakeHidOs &hid)
{
    std::vector<std::string> out;
    for (const auto &w : hid.writes()) {
        char cmd[4] = "-";
        if (w.bytes.size() >= 2)
            std::snprintf(cmd, sizeof cmd, "%02x", w.bytes[1]);
        out.push_back(w.instance + ":" + cmd);
    }
    return out;
}

} // namespace korvanel::test
