#pragma once

#include "Command.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace korvanel::test {

// What homing drives the launcher with, before an end stop shows.
inline constexpr Command Homing = CmdLeft | CmdDown;

// One line of what korvanel on the launcher in memory said, stdout and stderr in the order they
// were written.
struct Said {
    std::optional<qint64> writeMs; // a command to the launcher, this long after the start
    Command command = CmdStop;
    QString line; // anything else
};

inline std::vector<Said> parse(const QByteArray &output)
{
    std::vector<Said> said;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "write") {
            said.push_back(
                {words[1].toLongLong(), static_cast<Command>(words[2].toUInt(nullptr, 16)), {}});
            continue;
        }
        said.push_back({std::nullopt, CmdStop, QString::fromUtf8(line)});
    }
    return said;
}

} // namespace korvanel::test
