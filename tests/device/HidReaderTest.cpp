#include "ControllerFixture.h"

#include "HidReader.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace korvanel::test {
namespace {

using namespace std::chrono_literals;
using hid::HidDevice;
using Bytes = std::vector<std::uint8_t>;

struct Delivery {
    HidDevice *device = nullptr;
    std::uint8_t reportId = 0;
    Bytes payload;
    bool onGuiThread = false;
};

// A claimed launcher whose reports are logged by the controller's data handler.
class Reader : public ControllerFixture {
  protected:
    // Starts with `descriptor` on device "l1", claims it and waits until its reader listens.
    HidDevice *startClaimed(std::vector<std::uint8_t> descriptor = FakeHidOs::vendorDescriptor(8,
                                                                                               8))
    {
        fake.plug("l1", LauncherVid, LauncherPid, std::move(descriptor));
        start(false);
        controller->onDeviceData = [this](HidDevice *d, std::uint8_t id, const std::uint8_t *data,
                                          std::uint16_t size) {
            deliveries.push_back(
                {d, id, Bytes(data, data + size), QThread::currentThread() == qApp->thread()});
            if (inHandler) {
                inHandler(d);
            }
        };
        runPostedEvents();
        HidDevice *device = controller->claim(LauncherVid, LauncherPid);
        EXPECT_NE(device, nullptr);
        EXPECT_EQ(fake.openHandles("l1"), 2) << "no reader started at the claim";
        return device;
    }

    bool waitForDeliveries(std::size_t count)
    {
        return waitFor([&] { return deliveries.size() >= count; });
    }

    std::vector<Delivery> deliveries;
    std::function<void(HidDevice *)> inHandler;
};

struct ReportCase {
    const char *name;
    Bytes descriptor;
    Bytes sent; // as the system gives it to a reader
    std::uint8_t reportId;
    Bytes payload;
};

void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportLayout : public Reader, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportLayout, HandlerGetsTheReportIdFirstOnTheGuiThread)
{
    const ReportCase &c = GetParam();
    HidDevice *device = startClaimed(c.descriptor);
    fake.feed("l1", c.sent);
    ASSERT_TRUE(waitForDeliveries(1));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].device, device);
    EXPECT_EQ(deliveries[0].reportId, c.reportId);
    EXPECT_EQ(deliveries[0].payload, c.payload);
    EXPECT_TRUE(deliveries[0].onGuiThread);
}

const Bytes NumberedInput = {
    0x75, 0x08, // Report Size (8)
    0x85, 0x02, // Report ID (2)
    0x95, 0x03, // Report Count (3)
    0x81, 0x02, // Input (Data, Variable, Absolute)
};

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReportLayout,
    ::testing::Values(
        // The system leaves out the ID byte of unnumbered reports; the handler still sees 0.
        ReportCase{"Unnumbered",
                   FakeHidOs::vendorDescriptor(8, 8),
                   {0x40, 0x00, 1, 2, 3, 4, 5, 6},
                   0,
                   {0x40, 0x00, 1, 2, 3, 4, 5, 6}},
        ReportCase{
            "UnnumberedShort", FakeHidOs::vendorDescriptor(8, 8), {0x40, 0x0C}, 0, {0x40, 0x0C}},
        // Longer than the input report: cut to the length the capabilities give.
        ReportCase{
            "UnnumberedTooLong", FakeHidOs::vendorDescriptor(2, 2), {7, 8, 9, 10}, 0, {7, 8}},
        ReportCase{"Numbered", NumberedInput, {0x02, 0xAA, 0xBB, 0xCC}, 2, {0xAA, 0xBB, 0xCC}},
        ReportCase{"NumberedIdOnly", NumberedInput, {0x02}, 2, {}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(Reader, RunsOnlyForAClaimedPluggedInDeviceWithAHandlerAndAccess)
{
    plugLauncher("l1");
    plugLauncher("l2");
    start();
    HidDevice *l1 = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(l1, nullptr);
    EXPECT_EQ(fake.openHandles("l1"), 1) << "claimed without a handler";
    l1->setOnDeviceData([](HidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {});
    EXPECT_EQ(fake.openHandles("l1"), 2) << "a handler installed on a claimed device";

    // Made before the controller had a handler to hand out.
    controller->onDeviceData = [](HidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {
    };
    HidDevice *l2 = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(l2, nullptr);
    EXPECT_EQ(fake.openHandles("l2"), 1);

    // Made after: the claim alone starts it.
    plugLauncher("l3");
    fake.notify();
    EXPECT_EQ(fake.openHandles("l3"), 1) << "unclaimed";
    ASSERT_NE(controller->claim(LauncherVid, LauncherPid), nullptr);
    EXPECT_EQ(fake.openHandles("l3"), 2);

    // Gone: nothing starts again.
    fake.unplug("l2");
    fake.notify();
    l2->setOnDeviceData([](HidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {});
    EXPECT_EQ(fake.openHandles("l2"), 0);
}

TEST_F(Reader, ReadsTheNextReportOnlyAfterTheHandlerReturned)
{
    startClaimed();
    std::vector<std::size_t> readWhileHandling;
    inHandler = [&](HidDevice *) { readWhileHandling.push_back(fake.reportsRead("l1")); };
    for (std::uint8_t i = 1; i <= 5; ++i) {
        fake.feed("l1", {i, 0, 0});
    }
    ASSERT_TRUE(waitForDeliveries(5));
    EXPECT_EQ(readWhileHandling, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
    for (std::uint8_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(deliveries[i - 1].payload.front(), i) << "out of order";
    }
}

TEST_F(Reader, DestroyWithAHandOverPendingReturnsAndDeliversNothing)
{
    HidDevice *device = startClaimed();
    fake.feed("l1", {0x40, 0x00, 0x00});
    // Read and on its way to the GUI thread, which does not run its loop meanwhile.
    ASSERT_TRUE(fake.waitForReportsRead("l1", 1, 5s));

    controller->destroy(device);
    runPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(fake.openHandles("l1"), 1) << "only the fresh object's handle stays open";
}

TEST_F(Reader, HandlerDestroyingAnotherDeviceWithAReportWaitingWithdrawsThatReport)
{
    HidDevice *first = startClaimed();
    plugLauncher("l2");
    fake.notify();
    HidDevice *second = controller->claim(LauncherVid, LauncherPid);
    ASSERT_NE(second, nullptr);

    // Counts reports offered to the GUI thread, from the reader threads themselves.
    std::mutex mutex;
    std::condition_variable offered;
    int offers = 0;
    QObject::connect(
        controller.get(), &hid::HidController::reportsWaiting, controller.get(),
        [&] {
            std::lock_guard lock(mutex);
            ++offers;
            offered.notify_all();
        },
        Qt::DirectConnection);
    inHandler = [&](HidDevice *d) {
        if (d == first) {
            controller->destroy(second);
        }
    };
    fake.feed("l1", {1, 0, 0});
    fake.feed("l2", {2, 0, 0});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(offered.wait_for(lock, 5s, [&] { return offers == 2; }));
    }
    // Both reports wait; the first one's handler destroys the second device.
    runPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].device, first);
}

TEST_F(Reader, DestroyFromInsideTheDataHandlerEndsTheReader)
{
    startClaimed();
    inHandler = [this](HidDevice *d) { controller->destroy(d); };
    fake.feed("l1", {1, 0, 0});
    fake.feed("l1", {2, 0, 0});
    ASSERT_TRUE(waitForDeliveries(1));

    fake.feed("l1", {3, 0, 0});
    runPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(fake.openHandles("l1"), 1);
    ASSERT_EQ(controller->devices().size(), 1u);
    EXPECT_FALSE(controller->devices().front()->isClaimed());
}

TEST_F(Reader, FailedReadsAreRetriedASliceApart)
{
    startClaimed();
    const auto start = std::chrono::steady_clock::now();
    fake.failReads("l1", 3);
    fake.feed("l1", {0x00, 0x0C, 0x00});
    ASSERT_TRUE(waitForDeliveries(1));
    // A lower bound only: a busy retry would get here in microseconds.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * hid::DevThreadSleepTime - 5ms);
    EXPECT_EQ(fake.failedReads("l1"), 3u);
    EXPECT_EQ(deliveries[0].payload, (Bytes{0x00, 0x0C, 0x00}));
}

// A handle whose every read finds the device gone, as a node linked to /dev/null reads end of
// file; it counts the reads.
class GoneHandle : public hid::HidHandle {
  public:
    explicit GoneHandle(std::atomic<int> &reads) : reads_(reads) {}
    hid::HidReadResult read(std::uint8_t *, std::size_t, std::chrono::milliseconds) override
    {
        ++reads_;
        return {hid::HidReadResult::Status::Gone, 0};
    }
    hid::HidWriteResult write(const std::uint8_t *, std::size_t) override { return {}; }

  private:
    std::atomic<int> &reads_;
};

// A device that is gone ends its reader: no more reads, no more opens, no spinning.
TEST(ReaderOfAGoneDevice, StopsReading)
{
    std::atomic<int> reads{0};
    std::atomic<int> opens{0};
    hid::Capabilities caps;
    caps.inputReportByteLength = 9;
    {
        hid::HidReader reader(
            [&] {
                ++opens;
                return std::make_unique<GoneHandle>(reads);
            },
            caps, [] {});
        // Long enough for thousands of reads, or a few retries a slice apart.
        std::this_thread::sleep_for(3 * hid::DevThreadSleepTime);
    }
    EXPECT_EQ(reads.load(), 1);
    EXPECT_EQ(opens.load(), 1);
}

TEST_F(Reader, ControllerDestructorJoinsReadersWithHandOversPending)
{
    plugLauncher("l1");
    plugLauncher("l2");
    start();
    for (int i = 0; i < 2; ++i) {
        HidDevice *device = controller->claim(LauncherVid, LauncherPid);
        ASSERT_NE(device, nullptr);
        device->setOnDeviceData(
            [](HidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {});
    }
    fake.feed("l1", {1, 0, 0});
    fake.feed("l2", {2, 0, 0});
    ASSERT_TRUE(fake.waitForReportsRead("l1", 1, 5s));
    ASSERT_TRUE(fake.waitForReportsRead("l2", 1, 5s));

    controller.reset();
    EXPECT_EQ(fake.openHandles("l1"), 0);
    EXPECT_EQ(fake.openHandles("l2"), 0);
    QCoreApplication::processEvents();
}

} // namespace
} // namespace korvanel::test
