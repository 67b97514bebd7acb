#include "FakeHidOs.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace korvanel::test {

using hid::HidDeviceInfo;
using hid::HidOpenResult;
using hid::HidReadResult;

struct FakeHidOs::Device {
    HidDeviceInfo info;
    bool plugged = true;
    bool denied = false;
    int refusal = 0; // errno of an open refused as the system refuses it
    bool heldElsewhere = false;
    int holderPid = 0;
    std::string holderName;
    bool openFails = false;
    int holdError = 0;
    int readFailures = 0;
    int writeError = 0;
    int writeFailures = -1; // how many more writes fail with writeError; -1: all
    std::vector<Handle *> handles;
    int opens = 0; // tries to open it, whatever came of them
    std::size_t reportsRead = 0;
    std::size_t failedReads = 0;
};

class FakeHidOs::Handle : public hid::HidHandle {
  public:
    // Made with the fake's mutex held.
    Handle(FakeHidOs &os, std::shared_ptr<Device> device) : os_(os), device_(std::move(device))
    {
        device_->handles.push_back(this);
        if (os_.descriptorSink_ >= 0) {
            pipe_[1] = ::fcntl(os_.descriptorSink_, F_DUPFD_CLOEXEC, 0);
            if (pipe_[1] < 0) {
                throw std::system_error(errno, std::generic_category(), "dup");
            }
        } else if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
            throw std::system_error(errno, std::generic_category(), "pipe2");
        }
    }

    ~Handle() override
    {
        {
            std::lock_guard lock(os_.mutex_);
            std::erase(device_->handles, this);
        }
        for (const int fd : pipe_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    int descriptor() const override { return pipe_[1]; }

    // Appends what came through descriptor(); the caller holds the fake's mutex.
    void drainDescriptor(std::vector<std::uint8_t> &bytes)
    {
        std::uint8_t buffer[256];
        ssize_t n = 0;
        while (pipe_[0] >= 0 && (n = ::read(pipe_[0], buffer, sizeof buffer)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }

    void queue(std::vector<std::uint8_t> report) { reports_.push_back(std::move(report)); }

    HidReadResult read(std::uint8_t *buffer, std::size_t size,
                       std::chrono::milliseconds timeout) override
    {
        std::unique_lock lock(os_.mutex_);
        os_.changed_.wait_for(lock, timeout, [this] {
            return !reports_.empty() || !device_->plugged || device_->readFailures > 0;
        });
        // Like hidraw: reports already queued are read before an unplug shows.
        if (device_->readFailures > 0 || (reports_.empty() && !device_->plugged)) {
            if (device_->readFailures > 0) {
                --device_->readFailures;
            }
            ++device_->failedReads;
            os_.changed_.notify_all();
            return {HidReadResult::Status::Failed, 0};
        }
        if (reports_.empty()) {
            return {HidReadResult::Status::TimedOut, 0};
        }
        const std::vector<std::uint8_t> report = std::move(reports_.front());
        reports_.pop_front();
        const std::size_t copied = std::min(size, report.size());
        std::copy_n(report.begin(), copied, buffer);
        ++device_->reportsRead;
        os_.changed_.notify_all();
        return {HidReadResult::Status::Report, copied};
    }

    hid::HidWriteResult write(const std::uint8_t *data, std::size_t length) override
    {
        std::lock_guard lock(os_.mutex_);
        int error = device_->plugged ? device_->writeError : ENODEV;
        if (error != 0 && device_->plugged && device_->writeFailures >= 0) {
            if (device_->writeFailures == 0) {
                error = 0;
            } else {
                --device_->writeFailures;
            }
        }
        os_.writes_.push_back(
            {device_->info.instance, std::vector<std::uint8_t>(data, data + length), error});
        if (os_.onWrite_) {
            os_.onWrite_(os_.writes_.back());
        }
        return {error};
    }

  private:
    FakeHidOs &os_;
    std::shared_ptr<Device> device_;
    std::deque<std::vector<std::uint8_t>> reports_; // under the fake's mutex
    int pipe_[2] = {-1, -1};
};

namespace {

class SharedFake : public hid::HidOs {
  public:
    explicit SharedFake(FakeHidOs &fake) : fake_(fake) {}
    std::vector<HidDeviceInfo> enumerate() override { return fake_.enumerate(); }
    std::optional<hid::HidProblem> listingProblem() const override
    {
        return fake_.listingProblem();
    }
    HidOpenResult open(const HidDeviceInfo &device) override { return fake_.open(device); }
    void watch(std::function<void()> changed, hid::ProblemHandler problem) override
    {
        fake_.watch(std::move(changed), std::move(problem));
    }

  private:
    FakeHidOs &fake_;
};

} // namespace

FakeHidOs::FakeHidOs() = default;
FakeHidOs::~FakeHidOs() = default;

std::unique_ptr<hid::HidOs> FakeHidOs::share()
{
    return std::make_unique<SharedFake>(*this);
}

std::vector<std::uint8_t> FakeHidOs::vendorDescriptor(std::uint8_t inputBytes,
                                                      std::uint8_t outputBytes,
                                                      std::uint8_t reportId)
{
    std::vector<std::uint8_t> d = {
        0x06, 0x00, 0xFF, // Usage Page (Vendor Defined 0xFF00)
        0x09, 0x01,       // Usage (1)
        0xA1, 0x01,       // Collection (Application)
        0x15, 0x00,       //   Logical Minimum (0)
        0x26, 0xFF, 0x00, //   Logical Maximum (255)
        0x75, 0x08,       //   Report Size (8)
    };
    // Byte by byte: GCC 12 misreads vector::insert of a short list as out of bounds at -O2.
    const auto append = [&d](std::initializer_list<std::uint8_t> items) {
        for (const std::uint8_t item : items)
            d.push_back(item);
    };
    if (reportId != 0)
        append({0x85, reportId}); //   Report ID (reportId)
    if (inputBytes > 0) {
        append({
            0x95, inputBytes, // Report Count (inputBytes)
            0x09, 0x01,       // Usage (1)
            0x81, 0x02,       // Input (Data, Variable, Absolute)
        });
    }
    if (outputBytes > 0) {
        append({
            0x95, outputBytes, // Report Count (outputBytes)
            0x09, 0x01,        // Usage (1)
            0x91, 0x02,        // Output (Data, Variable, Absolute)
        });
    }
    d.push_back(0xC0); // End Collection
    return d;
}

void FakeHidOs::plug(const std::string &instance, std::uint16_t vendor, std::uint16_t product,
                     std::vector<std::uint8_t> descriptor)
{
    std::lock_guard lock(mutex_);
    if (const auto known = find(instance); known && known->plugged) {
        throw std::logic_error("already plugged in: " + instance);
    }
    auto device = std::make_shared<Device>();
    device->info.instance = instance;
    device->info.node = "/dev/hidraw" + std::to_string(nextNode_++);
    device->info.vendorId = vendor;
    device->info.productId = product;
    device->info.descriptor = std::move(descriptor);
    devices_.push_back(std::move(device));
}

void FakeHidOs::plug(const std::string &instance, std::uint16_t vendor, std::uint16_t product,
                     std::uint8_t inputBytes, std::uint8_t outputBytes)
{
    plug(instance, vendor, product, vendorDescriptor(inputBytes, outputBytes));
}

void FakeHidOs::unplug(const std::string &instance)
{
    std::lock_guard lock(mutex_);
    existing(instance)->plugged = false;
    changed_.notify_all();
}

void FakeHidOs::denyAccess(const std::string &instance, bool denied)
{
    std::lock_guard lock(mutex_);
    existing(instance)->denied = denied;
}

void FakeHidOs::refuseOpen(const std::string &instance, int error)
{
    std::lock_guard lock(mutex_);
    existing(instance)->refusal = error;
}

void FakeHidOs::holdElsewhere(const std::string &instance, int holderPid, bool held,
                              const std::string &holderName)
{
    std::lock_guard lock(mutex_);
    const auto device = existing(instance);
    device->heldElsewhere = held;
    device->holderPid = held ? holderPid : 0;
    device->holderName = held ? holderName : std::string();
}

void FakeHidOs::failOpen(const std::string &instance, bool fails)
{
    std::lock_guard lock(mutex_);
    existing(instance)->openFails = fails;
}

void FakeHidOs::failHold(const std::string &instance, int error)
{
    std::lock_guard lock(mutex_);
    existing(instance)->holdError = error;
}

void FakeHidOs::setPort(const std::string &instance, const std::string &port)
{
    std::lock_guard lock(mutex_);
    existing(instance)->info.port = port;
}

void FakeHidOs::failDescriptorRead(const std::string &instance, int error)
{
    std::lock_guard lock(mutex_);
    const auto device = existing(instance);
    device->info.descriptor.clear();
    device->info.descriptorError = error;
}

void FakeHidOs::failListing(const std::string &operation, int error)
{
    std::lock_guard lock(mutex_);
    listingProblem_.reset();
    if (error != 0) {
        listingProblem_ =
            hid::HidProblem{hid::HidProblem::Kind::NoDeviceList, {}, operation, error, 0, {}};
    }
}

void FakeHidOs::failReads(const std::string &instance, int count)
{
    std::lock_guard lock(mutex_);
    existing(instance)->readFailures = count;
    changed_.notify_all();
}

void FakeHidOs::failWrites(const std::string &instance, int error, int count)
{
    std::lock_guard lock(mutex_);
    const auto device = existing(instance);
    device->writeError = error;
    device->writeFailures = count;
}

std::vector<std::uint8_t> FakeHidOs::writtenToDescriptors(const std::string &instance)
{
    std::lock_guard lock(mutex_);
    std::vector<std::uint8_t> bytes;
    for (Handle *handle : existing(instance)->handles) {
        handle->drainDescriptor(bytes);
    }
    return bytes;
}

void FakeHidOs::onWrite(std::function<void(const Write &)> observer)
{
    std::lock_guard lock(mutex_);
    onWrite_ = std::move(observer);
}

void FakeHidOs::sendDescriptorsTo(int fd)
{
    std::lock_guard lock(mutex_);
    descriptorSink_ = fd;
}

void FakeHidOs::feed(const std::string &instance, std::vector<std::uint8_t> report)
{
    std::lock_guard lock(mutex_);
    const auto device = existing(instance);
    if (!device->plugged) {
        return;
    }
    for (Handle *handle : device->handles) {
        handle->queue(report);
    }
    changed_.notify_all();
}

void FakeHidOs::notify()
{
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        changed = notify_;
    }
    if (changed) {
        changed();
    }
}

std::vector<FakeHidOs::Write> FakeHidOs::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

int FakeHidOs::openCount(const std::string &instance) const
{
    std::lock_guard lock(mutex_);
    return existing(instance)->opens;
}

int FakeHidOs::openHandles(const std::string &instance) const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(existing(instance)->handles.size());
}

std::size_t FakeHidOs::reportsRead(const std::string &instance) const
{
    std::lock_guard lock(mutex_);
    return existing(instance)->reportsRead;
}

std::size_t FakeHidOs::failedReads(const std::string &instance) const
{
    std::lock_guard lock(mutex_);
    return existing(instance)->failedReads;
}

bool FakeHidOs::waitForReportsRead(const std::string &instance, std::size_t count,
                                   std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    const auto device = existing(instance);
    return changed_.wait_for(lock, limit, [&] { return device->reportsRead >= count; });
}

std::vector<HidDeviceInfo> FakeHidOs::enumerate()
{
    std::lock_guard lock(mutex_);
    std::vector<HidDeviceInfo> listed;
    if (listingProblem_) {
        return listed;
    }
    for (const auto &device : devices_) {
        if (device->plugged) {
            listed.push_back(device->info);
        }
    }
    return listed;
}

std::optional<hid::HidProblem> FakeHidOs::listingProblem() const
{
    std::lock_guard lock(mutex_);
    return listingProblem_;
}

HidOpenResult FakeHidOs::open(const HidDeviceInfo &info)
{
    std::lock_guard lock(mutex_);
    HidOpenResult result;
    const auto device = find(info.instance);
    if (device)
        ++device->opens;
    if (!device || !device->plugged) {
        result.error = ENOENT;
    } else if (device->openFails) {
        result.error = EIO;
    } else if (device->refusal != 0) {
        result.status = hid::statusOfOpenError(device->refusal);
        result.error = device->refusal;
    } else if (device->denied) {
        result.status = HidOpenResult::Status::NoAccess;
        result.error = EACCES;
    } else if (device->heldElsewhere) {
        // As the system does: the node opens, but the lock on it is someone else's.
        result.status = HidOpenResult::Status::InUse;
        result.error = EWOULDBLOCK;
        result.holderPid = device->holderPid;
        result.holderName = device->holderName;
    } else {
        result.status = HidOpenResult::Status::Opened;
        result.holdError = device->holdError;
        result.handle = std::make_unique<Handle>(*this, device);
    }
    return result;
}

void FakeHidOs::watch(std::function<void()> changed, hid::ProblemHandler)
{
    std::lock_guard lock(mutex_);
    notify_ = std::move(changed);
}

std::shared_ptr<FakeHidOs::Device> FakeHidOs::find(const std::string &instance) const
{
    const auto it = std::find_if(devices_.rbegin(), devices_.rend(), [&](const auto &device) {
        return device->info.instance == instance;
    });
    return it == devices_.rend() ? nullptr : *it;
}

std::shared_ptr<FakeHidOs::Device> FakeHidOs::existing(const std::string &instance) const
{
    auto device = find(instance);
    if (!device) {
        throw std::logic_error("no such fake device: " + instance);
    }
    return device;
}

} // namespace korvanel::test
