// korvanel itself, start to end, driving a launcher that exists only in memory: main.cpp with
// another HID system, its signal, exit and message handlers included. Every command
// written to the launcher goes to stdout as it happens, so a test outside the process (a real
// window manager, a Wayland compositor) can follow what the window showed and sent:
//   opened                 the launcher was claimed (not said by --service, nor by a chain
//                          run alone)
//   write <ms> <command>   a command, <ms> after start, in two hex digits
// Each line is written at once, also when the process ends right after the write. What the
// program writes to the descriptor it keeps for its last-resort stop (from a signal or exit
// handler) goes to the file KORVANEL_FAKE_DESCRIPTOR_LOG names, raw, when that is set.
#include "FakeHidOs.h"
#include "Launcher.h"
#include "Program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using korvanel::test::FakeHidOs;

// One line, in a single write: nothing stays in a buffer when the process ends abruptly.
void say(const char *line, int length)
{
    if (length <= 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line, static_cast<size_t>(length));
}

} // namespace

int main(int argc, char **argv)
{
    FakeHidOs hid;
    hid.plug("L", korvanel::LauncherVendorId, korvanel::LauncherProductId, 8, 8);
    if (const char *path = std::getenv("KORVANEL_FAKE_DESCRIPTOR_LOG")) {
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(path);
            return 125;
        }
        hid.sendDescriptorsTo(fd);
    }
    QElapsedTimer clock;
    clock.start();
    hid.onWrite([&clock](const FakeHidOs::Write &write) {
        // Byte 0 is the report ID; the command follows.
        if (write.bytes.size() < 2)
            return;
        char line[64];
        say(line, std::snprintf(line, sizeof line, "write %lld %02x\n",
                                static_cast<long long>(clock.elapsed()),
                                static_cast<unsigned>(write.bytes[1])));
    });
    bool opened = false;
    return korvanel::programMain(argc, argv, [&] {
        // --service and a chain run alone ask before any application exists, and have no
        // timer to poll with: their claim goes untold.
        if (!QCoreApplication::instance())
            return hid.share();
        // The window's application exists now; the claim happens on the GUI thread, so a short
        // poll there sees it within a few milliseconds. The timer goes with the application.
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, [&] {
            if (!opened && hid.openHandles("L") > 0) {
                opened = true;
                say("opened\n", 7);
            }
        });
        poll->start(5);
        return hid.share();
    });
}
