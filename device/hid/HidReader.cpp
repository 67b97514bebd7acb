#include "HidReader.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvanel::hid {

HidReader::HidReader(Opener open, const Capabilities &caps, std::function<void()> wake)
    : handOver_(std::make_shared<ReportHandOver>(std::move(wake)))
{
    // The first handle is opened here, so the reader holds it by the time the claim returns.
    std::unique_ptr<HidHandle> handle = open();
    thread_ = std::thread(
        [handOver = handOver_, open = std::move(open), caps, handle = std::move(handle)]() mutable {
            run(*handOver, open, caps, std::move(handle));
        });
}

HidReader::~HidReader()
{
    // Cancelling releases the thread from any wait of the hand-over, and a read returns within
    // one slice, so the join is bounded and needs nothing from the GUI thread.
    handOver_->cancel();
    thread_.join();
}

void HidReader::run(ReportHandOver &handOver, const Opener &open, const Capabilities &caps,
                    std::unique_ptr<HidHandle> handle)
{
    const std::size_t length = caps.inputReportByteLength;
    if (length == 0) {
        // A device without input reports has nothing to read.
        while (handOver.pause(DevThreadSleepTime)) {
        }
        return;
    }
    // The system leaves the report-ID byte out of unnumbered reports; the handler gets it
    // all the same, as 0, so the reader keeps room for it in front.
    const std::size_t idBytes = caps.numbered ? 0 : 1;
    std::vector<std::uint8_t> buffer(length, 0);
    while (!handOver.isCancelled()) {
        if (!handle) {
            handle = open();
            if (!handle) {
                if (!handOver.pause(DevThreadSleepTime)) {
                    return;
                }
                continue;
            }
        }
        const HidReadResult read =
            handle->read(buffer.data() + idBytes, length - idBytes, DevThreadSleepTime);
        if (read.status == HidReadResult::Status::Gone) {
            // Nothing more will come: wait, without spinning, for the device to be let go.
            while (handOver.pause(DevThreadSleepTime)) {
            }
            return;
        }
        if (read.status == HidReadResult::Status::Failed) {
            // An unplugged node fails at once, every time: wait before trying again.
            if (!handOver.pause(DevThreadSleepTime)) {
                return;
            }
            continue;
        }
        if (read.status == HidReadResult::Status::TimedOut || read.size == 0) {
            continue;
        }
        const std::size_t size = idBytes + std::min(read.size, length - idBytes);
        std::vector<std::uint8_t> report(buffer.begin(),
                                         buffer.begin() + static_cast<std::ptrdiff_t>(size));
        if (!handOver.deliver(std::move(report))) {
            return;
        }
    }
}

} // namespace korvanel::hid
