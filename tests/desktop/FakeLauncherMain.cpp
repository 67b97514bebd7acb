// korvanel itself, start to end, driving a launcher that exists only in memory. Every command
// written to the launcher goes to stdout as it happens, so a test outside the process (a real
// window manager, a Wayland compositor) can follow what the window showed and sent:
//   opened                 the launcher was claimed
//   write <ms> <command>   a command, <ms> after start, in two hex digits
#include "FakeHidOs.h"
#include "Launcher.h"
#include "Program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

using korvanel::test::FakeHidOs;

// Prints what the launcher has seen that was not printed yet.
class WriteLog {
  public:
    explicit WriteLog(const FakeHidOs &hid) : hid_(hid) { clock_.start(); }

    void print()
    {
        if (!opened_ && hid_.openHandles("L") > 0) {
            opened_ = true;
            std::printf("opened\n");
        }
        const auto writes = hid_.writes();
        for (; printed_ < writes.size(); ++printed_) {
            const auto &bytes = writes[printed_].bytes;
            // Byte 0 is the report ID; the command follows.
            if (bytes.size() > 1)
                std::printf("write %lld %02x\n", static_cast<long long>(clock_.elapsed()),
                            static_cast<unsigned>(bytes[1]));
        }
        std::fflush(stdout);
    }

  private:
    const FakeHidOs &hid_;
    QElapsedTimer clock_;
    std::size_t printed_ = 0;
    bool opened_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    FakeHidOs hid;
    hid.plug("L", korvanel::LauncherVendorId, korvanel::LauncherProductId, 8, 8);
    WriteLog log(hid);
    return korvanel::programMain(
        argc, argv,
        [&] {
            // The application exists now; writes come from the GUI thread, so a short poll there
            // sees each one within a few milliseconds. The timer goes with the application.
            auto *poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, [&] { log.print(); });
            poll->start(5);
            return hid.share();
        },
        // The close handler's stop is written after the last poll.
        [&] { log.print(); });
}
