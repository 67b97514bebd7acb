#include "HidDevice.h"

#include "HidReader.h"
#include "LastResortStop.h"
#include "ReportDescriptor.h"

#include <cerrno>

namespace korvanel::hid {

HidDevice::HidDevice(std::uint64_t serial, HidDeviceInfo info, HidOpenResult opened, HidOs &os,
                     std::function<void()> wake, DataHandler handler)
    : serial_(serial), info_(std::move(info)), caps_(parseReportDescriptor(info_.descriptor)),
      os_(os), wake_(std::move(wake)), handle_(std::move(opened.handle)),
      access_(opened.status == HidOpenResult::Status::Opened && handle_ != nullptr),
      opened_(std::move(static_cast<HidOpenFacts &>(opened))), handler_(std::move(handler))
{
}

HidDevice::~HidDevice()
{
    forgetLastResortReport();
}

HidWriteResult HidDevice::write(const std::uint8_t *data, std::size_t length)
{
    if (!handle_) {
        return {pluggedIn_ ? EBADF : ENODEV};
    }
    return handle_->write(data, length);
}

int HidDevice::descriptor() const
{
    return handle_ ? handle_->descriptor() : -1;
}

bool HidDevice::keepLastResortReport(const std::vector<std::uint8_t> &report)
{
    forgetLastResortReport();
    if (!handle_) {
        return false;
    }
    lastResortSlot_ = lastResortStop().keep(handle_->descriptor(), report.data(), report.size());
    return lastResortSlot_ >= 0;
}

void HidDevice::forgetLastResortReport()
{
    if (lastResortSlot_ >= 0) {
        lastResortStop().forget(lastResortSlot_);
        lastResortSlot_ = -1;
    }
}

void HidDevice::setOnDeviceData(DataHandler handler)
{
    handler_ = std::move(handler);
    startReaderIfReady();
}

std::shared_ptr<ReportHandOver> HidDevice::handOver() const
{
    return reader_ ? reader_->handOver() : nullptr;
}

void HidDevice::startReaderIfReady()
{
    if (!claimed_ || !pluggedIn_ || !access_ || !handler_ || reader_) {
        return;
    }
    HidReader::Opener open = [&os = os_, info = info_] { return os.openForReader(info).handle; };
    reader_ = std::make_unique<HidReader>(std::move(open), caps_, wake_);
}

void HidDevice::close()
{
    forgetLastResortReport();
    reader_.reset();
    handle_.reset();
}

void HidDevice::claim()
{
    claimed_ = true;
    startReaderIfReady();
}

void HidDevice::markUnplugged()
{
    close();
    pluggedIn_ = false;
}

} // namespace korvanel::hid
