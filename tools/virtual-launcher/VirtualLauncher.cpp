#include "VirtualLauncher.h"

#include "Reports.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <system_error>
#include <utility>

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace korvanel::vlauncher {

namespace {

constexpr std::chrono::milliseconds reportPeriod{10};

const char *reportTypeName(std::uint8_t rtype)
{
    switch (rtype) {
    case UHID_FEATURE_REPORT:
        return "feature";
    case UHID_OUTPUT_REPORT:
        return "output";
    case UHID_INPUT_REPORT:
        return "input";
    }
    return "unknown";
}

// An ID as sysfs and lsusb show it: four hex digits.
std::string idJson(std::uint16_t id)
{
    return hexJson(std::array{static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id)});
}

} // namespace

VirtualLauncher::VirtualLauncher(const Options &options, EventLog &log, int signalFd)
    : options_(options), log_(log), signalFd_(signalFd), model_(options.model, Clock::now())
{
    auto start = Clock::now();
    plan_.push_back({start + options.plugAt, Action::Plug});
    if (options.unplugAt)
        plan_.push_back({start + *options.unplugAt, Action::Unplug});
    if (options.replugAt)
        plan_.push_back({start + *options.replugAt, Action::Plug});
    if (options.lifetime)
        plan_.push_back({start + *options.lifetime, Action::End});
    // Stable: at equal times the order above holds (plug before end).
    std::stable_sort(plan_.begin(), plan_.end(),
                     [](const Planned &a, const Planned &b) { return a.at < b.at; });
}

void VirtualLauncher::plug()
{
    const Reports &reports = options_.reports;
    const std::string name = reportsName(reports);
    DeviceIdentity identity{name == "launcher" ? "korvanel virtual launcher"
                                               : "korvanel virtual " + name + " device",
                            options_.phys, options_.vendor, options_.product};
    uhid_.create(identity, reportDescriptor(reports));
    plugged_ = true;
    inputLogged_ = false;
    log_.write("plug", {{"vendor", idJson(options_.vendor)},
                        {"product", idJson(options_.product)},
                        {"phys", json(options_.phys)},
                        {"descriptor", json(name)},
                        {"report_id", json(int{reports.reportId})},
                        {"input_bytes", json(int{reports.inputBytes})},
                        {"output_bytes", json(int{reports.outputBytes})}});
}

void VirtualLauncher::unplug()
{
    uhid_.destroy();
    plugged_ = false;
    started_ = false;
    model_.powerOff(Clock::now());
    log_.write("unplug");
}

EventLog::Fields VirtualLauncher::positionFields(Time at) const
{
    const Position p = model_.positionAt(at);
    constexpr int decimals = 3;
    return {{"pan", json(toSteps(p.pan, options_.model.pan))},
            {"tilt", json(toSteps(p.tilt, options_.model.tilt))},
            {"pan_percent", json(p.pan * 100, decimals)},
            {"tilt_percent", json(p.tilt * 100, decimals)}};
}

void VirtualLauncher::sendInput()
{
    const Time now = Clock::now();
    InputReport report = model_.inputReport(now);
    // As the descriptor has it: the report ID first when numbered, then the end stops, cut or
    // padded with zeros to the input report's length.
    const Reports &reports = options_.reports;
    if (reports.inputBytes != 0) {
        std::vector<std::uint8_t> sent;
        if (reports.reportId != 0)
            sent.push_back(reports.reportId);
        for (std::size_t i = 0; i < reports.inputBytes; ++i)
            sent.push_back(i < report.size() ? report[i] : 0);
        uhid_.sendInput(sent);
    }
    // Every report would flood the log; a change of end stops is what tests look for.
    if (!inputLogged_ || report != lastLogged_) {
        log_.write("input", withState({}, now));
        lastLogged_ = report;
        inputLogged_ = true;
    }
}

EventLog::Fields VirtualLauncher::withState(EventLog::Fields fields, Time at) const
{
    fields.emplace_back("report", hexJson(model_.inputReport(at)));
    std::ranges::move(positionFields(at), std::back_inserter(fields));
    return fields;
}

// Where the run ended, for a test to read afterwards.
void VirtualLauncher::logExit(EventLog::Fields fields)
{
    log_.write("exit", withState(std::move(fields), Clock::now()));
}

void VirtualLauncher::handleOutput(const std::uint8_t *data, std::size_t size, const char *via)
{
    std::span<const std::uint8_t> bytes(data, size);
    auto command = decodeOutput(bytes);
    // The command takes effect now: the motion is timed from here.
    const Time now = Clock::now();
    if (command) {
        model_.applyCommand(*command, now);
        lastOutput_.fill(0);
        std::copy_n(bytes.begin() + 1, std::min(bytes.size() - 1, lastOutput_.size()),
                    lastOutput_.begin());
    }
    // The position goes before the command: scenarios match the line's end on the shots.
    EventLog::Fields fields{{"via", json(via)}, {"raw", hexJson(bytes)}};
    std::ranges::move(positionFields(now), std::back_inserter(fields));
    fields.emplace_back("command", command ? json(*command) : "null");
    fields.emplace_back("shots", json(model_.shots()));
    log_.write("output", fields);
}

void VirtualLauncher::handle(const uhid_event &event)
{
    switch (event.type) {
    case UHID_START:
        started_ = true;
        log_.write("start");
        // The end stops are known from the first moment, not 10 ms later.
        sendInput();
        nextReport_ = Clock::now() + reportPeriod;
        break;
    case UHID_STOP:
        started_ = false;
        log_.write("stop");
        break;
    case UHID_OPEN:
        log_.write("open");
        break;
    case UHID_CLOSE:
        log_.write("close");
        break;
    case UHID_OUTPUT:
        handleOutput(event.u.output.data, event.u.output.size, "output");
        break;
    case UHID_GET_REPORT: {
        const auto &req = event.u.get_report;
        std::uint16_t err = 0;
        std::span<const std::uint8_t> data;
        InputReport input = model_.inputReport(Clock::now());
        if (req.rtype == UHID_INPUT_REPORT)
            data = input;
        else if (req.rtype == UHID_OUTPUT_REPORT)
            data = lastOutput_;
        else
            err = EIO; // the launcher has no feature reports
        uhid_.replyGetReport(req.id, err, data);
        log_.write("get_report", {{"rtype", json(reportTypeName(req.rtype))}, {"err", json(err)}});
        break;
    }
    case UHID_SET_REPORT: {
        const auto &req = event.u.set_report;
        std::uint16_t err = 0;
        if (req.rtype == UHID_OUTPUT_REPORT)
            handleOutput(req.data, req.size, "set_report");
        else
            err = EIO;
        uhid_.replySetReport(req.id, err);
        // A feature report is refused, and still logged with its bytes: a test that nothing
        // was sent looks for these lines too.
        if (err)
            log_.write(
                "set_report",
                {{"rtype", json(reportTypeName(req.rtype))},
                 {"raw", hexJson({req.data, std::min<std::size_t>(req.size, sizeof req.data)})},
                 {"err", json(err)}});
        break;
    }
    default:
        break;
    }
}

bool VirtualLauncher::runDuePlans(Clock::time_point now)
{
    while (!plan_.empty() && plan_.front().at <= now) {
        Action action = plan_.front().action;
        plan_.erase(plan_.begin());
        if (action == Action::End) {
            if (plugged_)
                unplug();
            logExit({{"reason", json("lifetime")}});
            return false;
        }
        // SIGUSR1 may have got there first.
        if (action == Action::Plug && !plugged_)
            plug();
        else if (action == Action::Unplug && plugged_)
            unplug();
    }
    return true;
}

std::optional<VirtualLauncher::Clock::time_point> VirtualLauncher::nextWake() const
{
    std::optional<Clock::time_point> wake;
    if (!plan_.empty())
        wake = plan_.front().at;
    if (started_)
        wake = wake ? std::min(*wake, nextReport_) : nextReport_;
    return wake;
}

bool VirtualLauncher::handleSignal()
{
    signalfd_siginfo info{};
    if (::read(signalFd_, &info, sizeof info) != sizeof info)
        return true;
    if (info.ssi_signo == SIGUSR1) {
        // Lets a test pull the plug exactly when it is ready, not at a guessed time.
        plugged_ ? unplug() : plug();
        return true;
    }
    if (info.ssi_signo == SIGUSR2) {
        // Where the launcher is at this moment, plugged in or not.
        EventLog::Fields fields = withState({}, Clock::now());
        fields.emplace_back("command", json(model_.command()));
        log_.write("position", fields);
        return true;
    }
    if (plugged_)
        unplug();
    logExit({{"reason", json("signal")}, {"signal", json(int(info.ssi_signo))}});
    return false;
}

void VirtualLauncher::run()
{
    for (;;) {
        auto now = Clock::now();
        if (!runDuePlans(now))
            return;

        if (started_ && now >= nextReport_) {
            sendInput();
            // After a late wake-up (a loaded machine) lost reports are not made up in a burst.
            nextReport_ += reportPeriod;
            if (nextReport_ <= now)
                nextReport_ = now + reportPeriod;
        }

        timespec timeout{};
        timespec *timeoutPtr = nullptr;
        if (auto wake = nextWake()) {
            auto left = std::max(*wake - Clock::now(), Clock::duration::zero());
            auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
            timeout.tv_sec = secs.count();
            timeout.tv_nsec = std::chrono::nanoseconds(left - secs).count();
            timeoutPtr = &timeout;
        }
        pollfd fds[2] = {{uhid_.fd(), POLLIN, 0}, {signalFd_, POLLIN, 0}};
        if (::ppoll(fds, 2, timeoutPtr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if ((fds[1].revents & POLLIN) && !handleSignal())
            return;
        if (fds[0].revents & POLLIN) {
            while (auto event = uhid_.readEvent())
                handle(*event);
        }
    }
}

} // namespace korvanel::vlauncher
