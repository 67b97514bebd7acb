#include "UhidDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace korvanel::vlauncher {

namespace {

const char *const uhidPath = "/dev/uhid";

[[noreturn]] void fail(const std::string &what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

template <std::size_t N> void copyText(std::uint8_t (&field)[N], const std::string &text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

} // namespace

UhidDevice::UhidDevice()
{
    fd_ = ::open(uhidPath, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0)
        fail(std::string("cannot open ") + uhidPath);
}

UhidDevice::~UhidDevice()
{
    ::close(fd_);
}

void UhidDevice::send(const uhid_event &event, const char *what)
{
    ssize_t written = ::write(fd_, &event, sizeof event);
    if (written < 0)
        fail(std::string(what) + " on " + uhidPath);
    if (written != static_cast<ssize_t>(sizeof event)) {
        errno = EIO;
        fail(std::string(what) + " on " + uhidPath + " (short write)");
    }
}

void UhidDevice::create(const DeviceIdentity &identity, std::span<const std::uint8_t> descriptor)
{
    uhid_event ev{};
    ev.type = UHID_CREATE2;
    auto &req = ev.u.create2;
    copyText(req.name, identity.name);
    copyText(req.phys, identity.phys);
    req.bus = BUS_USB;
    req.vendor = identity.vendor;
    req.product = identity.product;
    req.rd_size = static_cast<std::uint16_t>(descriptor.size());
    std::copy(descriptor.begin(), descriptor.end(), req.rd_data);
    send(ev, "UHID_CREATE2");
}

void UhidDevice::destroy()
{
    uhid_event ev{};
    ev.type = UHID_DESTROY;
    send(ev, "UHID_DESTROY");
}

void UhidDevice::sendInput(std::span<const std::uint8_t> report)
{
    uhid_event ev{};
    ev.type = UHID_INPUT2;
    ev.u.input2.size = static_cast<std::uint16_t>(report.size());
    std::copy(report.begin(), report.end(), ev.u.input2.data);
    send(ev, "UHID_INPUT2");
}

void UhidDevice::replyGetReport(std::uint32_t id, std::uint16_t err,
                                std::span<const std::uint8_t> data)
{
    uhid_event ev{};
    ev.type = UHID_GET_REPORT_REPLY;
    ev.u.get_report_reply.id = id;
    ev.u.get_report_reply.err = err;
    ev.u.get_report_reply.size = static_cast<std::uint16_t>(data.size());
    std::copy(data.begin(), data.end(), ev.u.get_report_reply.data);
    send(ev, "UHID_GET_REPORT_REPLY");
}

void UhidDevice::replySetReport(std::uint32_t id, std::uint16_t err)
{
    uhid_event ev{};
    ev.type = UHID_SET_REPORT_REPLY;
    ev.u.set_report_reply.id = id;
    ev.u.set_report_reply.err = err;
    send(ev, "UHID_SET_REPORT_REPLY");
}

std::optional<uhid_event> UhidDevice::readEvent()
{
    uhid_event ev{};
    ssize_t got = ::read(fd_, &ev, sizeof ev);
    if (got < 0) {
        if (errno == EAGAIN || errno == EINTR)
            return std::nullopt;
        fail(std::string("read from ") + uhidPath);
    }
    return ev;
}

} // namespace korvanel::vlauncher
