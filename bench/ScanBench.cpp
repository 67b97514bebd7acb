// Scan cost against the number of HID devices present, on the fake HID system: the time of
// one scan of the controller (a change notification with nothing changed, and one with a
// device gone and another come), for 1, 10, 100 and 1000 devices. The reference is the fake's
// own listing of the same devices in the same rounds: linear by construction, so the ratio
// scan/listing stays flat when the scan is linear and grows with N when it is not.
#include "BenchArgs.h"
#include "Clock.h"
#include "FakeHidOs.h"
#include "HidController.h"
#include "Stats.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

struct Population {
    explicit Population(int count) : devices(count)
    {
        for (int i = 0; i < count; ++i) {
            live.push_back(instance(i));
            fake.plug(live.back(), 0x046D, static_cast<std::uint16_t>(0xC000 + i % 256), 8, 1);
        }
        controller = std::make_unique<hid::HidController>(fake.share());
        controller->onArrival = [](hid::HidDevice *) {};
        controller->onRemoval = [](hid::HidDevice *) {};
        QCoreApplication::sendPostedEvents(); // the first scan
    }

    // Instances as Linux has them: long sysfs paths that share most of their text.
    std::string instance(int i) const
    {
        return "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/0003:046D:C000." +
               std::to_string(i);
    }

    int devices;
    int replugs = 0;
    std::vector<std::string> live;
    test::FakeHidOs fake;
    std::unique_ptr<hid::HidController> controller;
    std::vector<double> quiet, change, listing;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = static_cast<int>(numberOption(argc, argv, "--rounds", 7));
    std::vector<std::unique_ptr<Population>> populations;
    for (const int n : {1, 10, 100, 1000})
        populations.push_back(std::make_unique<Population>(n));

    for (int round = 0; round < rounds; ++round) {
        for (auto &p : populations) {
            // About the same time for every size in each round, so noise hits them alike.
            const int reps = std::max(3, 2000 / p->devices);
            for (int r = 0; r < reps; ++r) {
                p->listing.push_back(timeMicroseconds([&] { p->fake.enumerate(); }));
                p->quiet.push_back(timeMicroseconds([&] { p->fake.notify(); }));
            }
        }
    }
    // After the quiet rounds: the fake keeps unplugged devices on its books, which would
    // lengthen its listing of the small populations.
    for (int round = 0; round < rounds; ++round) {
        for (auto &p : populations) {
            for (int r = 0; r < 3; ++r) {
                // One device goes, another comes: a removal and an arrival in one scan.
                std::string &gone = p->live[static_cast<std::size_t>(p->replugs % p->devices)];
                p->fake.unplug(gone);
                gone = p->instance(p->devices + p->replugs++);
                p->fake.plug(gone, 0x046D, 0xC000, 8, 1);
                p->change.push_back(timeMicroseconds([&] { p->fake.notify(); }));
            }
        }
    }

    std::printf("one scan, median of %d rounds (microseconds)\n", rounds);
    std::printf("%7s %12s %12s %12s %12s %10s %12s %12s\n", "devices", "quiet scan", "per device",
                "listing", "scan/list", "growth", "change scan", "worst quiet");
    double previous = 0;
    for (const auto &p : populations) {
        const Summary quiet = summarize(p->quiet);
        const Summary listing = summarize(p->listing);
        const Summary change = summarize(p->change);
        std::printf(
            "%7d %12.1f %12.3f %12.1f %12.2f %10s %12.1f %12.1f\n", p->devices, quiet.median,
            quiet.median / p->devices, listing.median, quiet.median / listing.median,
            previous > 0 ? std::to_string(quiet.median / previous).substr(0, 6).c_str() : "-",
            change.median, quiet.worst);
        previous = quiet.median;
    }
    std::printf("growth: time of N devices over time of N/10; linear is about 10, quadratic 100\n");
    return 0;
}
