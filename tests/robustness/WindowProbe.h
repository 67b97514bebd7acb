#pragma once

#include "FakeHidOs.h"
#include "Shape.h"
#include "Unit1.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <dirent.h>

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace korvanel::test {

inline const QColor Red(255, 0, 0);
inline const QColor Lime(0, 255, 0);

inline QColor statusLight(TwPindle &window)
{
    return window.findChild<Shape *>("shpHere")->brushColor();
}

// A key pressed or released on the window, as the platform would deliver it.
inline void sendKey(TwPindle &window, QEvent::Type type, int qtKey)
{
    QKeyEvent key(type, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &key);
}

// Entries of a /proc folder: open descriptors (/proc/self/fd) or threads (/proc/self/task).
inline std::size_t countEntries(const char *folder)
{
    std::size_t count = 0;
    if (DIR *dir = opendir(folder)) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(dir);
    }
    return count;
}

// The names of this process's threads, for a message when their count is off.
inline std::string threadNames()
{
    std::string names;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            names += (names.empty() ? "" : ", ") + name;
        }
        closedir(dir);
    }
    return names;
}

// The writes made since the first `from` ones.
inline std::vector<FakeHidOs::Write> writesSince(const FakeHidOs &hid, std::size_t from)
{
    const std::vector<FakeHidOs::Write> all = hid.writes();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

} // namespace korvanel::test
