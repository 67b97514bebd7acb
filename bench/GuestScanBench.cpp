// Scan cost on a real kernel: the time of one scan of the controller over the Linux HID
// services (libudev listing, sysfs reads, instance matching), with the hidraw devices present
// in the end-to-end guest. Two controllers in the same rounds: the program's own (only
// launchers are listed and opened, as korvanel runs) and one that lists and opens every HID
// device (instance matching over all of them). The reference is what any program that looks
// for HID devices pays, in the same rounds: libudev's bare listing of the hidraw devices'
// names. A scan that stays linear keeps a flat ratio to it as devices are added.
//
//   bench_guest_scan [--rounds R]
//
// Run by bench/guest/scan.sh, once with 1 device and once with 50.
#include "BenchArgs.h"
#include "Clock.h"
#include "HidController.h"
#include "LauncherHidOs.h"
#include "LinuxHidOs.h"
#include "Stats.h"

#include <QCoreApplication>

#include <libudev.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace korvanel;
using namespace korvanel::bench;

namespace {

// The Linux services with the change notification taken over, so the bench decides when the
// controller scans.
class ScanOnCall : public hid::HidOs {
  public:
    ScanOnCall(std::unique_ptr<hid::HidOs> inner, std::function<void()> &scan)
        : inner_(std::move(inner)), scan_(scan)
    {
    }
    std::vector<hid::HidDeviceInfo> enumerate() override { return inner_->enumerate(); }
    hid::HidOpenResult open(const hid::HidDeviceInfo &device) override
    {
        return inner_->open(device);
    }
    void watch(std::function<void()> changed, hid::ProblemHandler) override
    {
        scan_ = std::move(changed);
    }

  private:
    std::unique_ptr<hid::HidOs> inner_;
    std::function<void()> &scan_;
};

struct Watched {
    explicit Watched(std::unique_ptr<hid::HidOs> os)
    {
        controller =
            std::make_unique<hid::HidController>(std::make_unique<ScanOnCall>(std::move(os), scan));
        controller->onArrival = [](hid::HidDevice *) {};
        controller->onRemoval = [](hid::HidDevice *) {};
    }
    std::function<void()> scan;
    std::unique_ptr<hid::HidController> controller;
    std::vector<double> times;
};

// The names of the hidraw devices, as libudev lists them; the count.
std::size_t bareListing(udev *context)
{
    udev_enumerate *listing = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(listing, "hidraw");
    udev_enumerate_scan_devices(listing);
    std::size_t count = 0;
    udev_list_entry *entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(listing))
    {
        count += udev_list_entry_get_name(entry) != nullptr;
    }
    udev_enumerate_unref(listing);
    return count;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = static_cast<int>(numberOption(argc, argv, "--rounds", 7));

    udev *context = udev_new();
    const std::size_t present = bareListing(context);
    Watched program(launcherHidOs());
    Watched all(std::make_unique<hid::LinuxHidOs>());
    // The first scans open what they list.
    const double firstScans = timeMicroseconds([] { QCoreApplication::sendPostedEvents(); });
    const std::size_t opened = all.controller->devices().size();

    std::vector<double> listed;
    for (int round = 0; round < rounds; ++round) {
        for (int r = 0; r < 20; ++r) {
            listed.push_back(timeMicroseconds([&] { bareListing(context); }));
            program.times.push_back(timeMicroseconds(program.scan));
            all.times.push_back(timeMicroseconds(all.scan));
        }
    }

    std::printf("%zu hidraw devices present, %zu opened by the first scan of every device "
                "(both first scans: %.0f us)\n",
                present, opened, firstScans);
    std::printf("one scan, %zu each (microseconds)\n", listed.size());
    const Summary list = summarize(listed);
    const Summary prog = summarize(program.times);
    const Summary every = summarize(all.times);
    printSummary("libudev listing (reference)", list, "us");
    printSummary("korvanel scan, launchers", prog, "us");
    printSummary("scan of every device", every, "us");
    std::printf("scan/listing: korvanel %.2f, every device %.2f\n", prog.median / list.median,
                every.median / list.median);
    // One line for the script that compares the two populations.
    std::printf("figure devices=%zu listing=%.1f korvanel=%.1f every=%.1f\n", present, list.median,
                prog.median, every.median);
    udev_unref(context);
    return opened == present ? 0 : 1;
}
