// The device list: what it says of each launcher, its status, and how it finds who holds one.
#include "LauncherList.h"
#include "ExitStatus.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "LinuxNodeProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>

namespace korvanel {
namespace {

using hid::NodeProbe;

std::string textOf(const std::vector<ListedLauncher> &launchers)
{
    return launcherListText(launchers,
                            [](const ListedLauncher &) { return Calibration::NotCalibrated; });
}

NodeProbe refused(int error)
{
    NodeProbe probe;
    probe.accessError = error;
    return probe;
}

NodeProbe held(int pid, std::string name)
{
    NodeProbe probe;
    probe.locked = true;
    probe.holderPid = pid;
    probe.holderName = std::move(name);
    return probe;
}

class LauncherListTest : public testing::Test {
  protected:
    std::vector<ListedLauncher> list()
    {
        return listLaunchers(hid, [this](const std::string &node) { return probes[node]; });
    }

    test::FakeHidOs hid;
    std::map<std::string, NodeProbe> probes; // by node; a node not named here is all clear
};

// The launcher's reports, and a weather station's of the same IDs: report ID 1, a 16-byte input
// and a 2-byte output report.
const std::vector<std::uint8_t> LauncherReports = test::FakeHidOs::vendorDescriptor(8, 8);
const std::vector<std::uint8_t> WeatherReports = test::FakeHidOs::vendorDescriptor(16, 2, 1);

struct Case {
    const char *name;
    std::vector<std::uint8_t> descriptor;
    NodeProbe probe;
    const char *verdict; // what follows the node and the IDs
    const char *advice;  // a line of what to do, or "" for none
    bool drivable;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class LauncherListTable : public LauncherListTest, public testing::WithParamInterface<Case> {};

TEST_P(LauncherListTable, SaysWhetherItCanBeDrivenAndWhatToDo)
{
    const Case &c = GetParam();
    hid.plug("L", LauncherVendorId, LauncherProductId, c.descriptor);
    probes["/dev/hidraw0"] = c.probe;
    const auto launchers = list();
    ASSERT_EQ(launchers.size(), 1u);
    const std::string text = textOf(launchers);
    EXPECT_EQ(
        text.rfind(std::string("/dev/hidraw0  -  1941:8021  not calibrated  ") + c.verdict, 0), 0u)
        << text;
    EXPECT_NE(text.find(c.advice), std::string::npos) << text;
    EXPECT_EQ(launcherListStatus(launchers), c.drivable ? ExitDone : ExitNoDrivableLauncher);
}

INSTANTIATE_TEST_SUITE_P(
    Launchers, LauncherListTable,
    testing::Values(
        Case{"Usable", LauncherReports, {}, "can be driven\n", "", true},
        Case{"PermissionDenied", LauncherReports, refused(EACCES),
             "cannot be driven: you may not open it for "
             "reading and writing (Permission denied)",
             "sudo udevadm trigger", false},
        Case{"NotPermitted", LauncherReports, refused(EPERM),
             "cannot be driven: you may not open it", "70-korvanel.rules", false},
        Case{"HeldByKorvanel", LauncherReports, held(4242, "korvanel"),
             "cannot be driven: in use by process 4242 (korvanel)\n",
             "End that program to drive the launcher", false},
        Case{"HeldByOpenFileLock", LauncherReports, held(0, ""),
             "cannot be driven: in use by another process\n",
             "End that program to drive the launcher", false},
        // Not known to be free is not said to be free.
        Case{"LockTableUnreadable", LauncherReports,
             [] {
                 NodeProbe probe;
                 probe.lockTableError = EACCES;
                 return probe;
             }(),
             "can be driven unless another program holds it: korvanel cannot tell, as the lock "
             "table (/proc/locks) cannot be read (Permission denied)\n",
             "", true},
        Case{"NodeGone", LauncherReports, refused(ENOENT),
             "cannot be driven: its node cannot be opened (No such "
             "file or directory)",
             "", false},
        // Another kind of device with the launcher's IDs is no launcher, whatever else stands
        // in the way.
        Case{"NoOutputReport", test::FakeHidOs::vendorDescriptor(8, 0),
             [] {
                 NodeProbe probe = held(7, "x");
                 probe.accessError = EACCES;
                 return probe;
             }(),
             "not a launcher (it has no output report for a command)\n", "", false},
        Case{"NumberedReports",
             WeatherReports,
             {},
             "not a launcher (it numbers its reports)\n",
             "",
             false},
        Case{"NoInputReport",
             test::FakeHidOs::vendorDescriptor(0, 8),
             {},
             "not a launcher (it has no input report)\n",
             "",
             false}),
    [](const testing::TestParamInfo<Case> &row) { return std::string(row.param.name); });

TEST_F(LauncherListTest, OneUsableLauncherAmongOthersIsEnough)
{
    hid.plug("denied", LauncherVendorId, LauncherProductId, 8, 8);
    hid.plug("keyboard", 0x046d, 0xc31c, 8, 1);
    hid.plug("usable", LauncherVendorId, LauncherProductId, 8, 8);
    hid.plug("weather", LauncherVendorId, LauncherProductId, WeatherReports);
    probes["/dev/hidraw0"] = refused(EACCES);
    const auto launchers = list();
    const std::string text = textOf(launchers);
    ASSERT_EQ(launchers.size(), 3u) << "only devices of the launcher's IDs are listed:\n" << text;
    EXPECT_EQ(launchers[0].state.node, "/dev/hidraw0");
    EXPECT_EQ(launchers[1].state.node, "/dev/hidraw2");
    EXPECT_EQ(text.find("hidraw1"), std::string::npos) << text;
    EXPECT_NE(text.find("/dev/hidraw2  -  1941:8021  not calibrated  can be driven\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/dev/hidraw3  -  1941:8021  not calibrated  not a launcher (it numbers "
                        "its reports)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(launcherListStatus(launchers), ExitDone);
}

// The plain [travel] is the one launcher's: another kind of device beside it is no second
// launcher, and has no travel times of its own.
TEST_F(LauncherListTest, ThePlainTravelIsTheOneLaunchersBesideAnotherKindOfDevice)
{
    using namespace std::chrono_literals;
    hid.plug("weather", LauncherVendorId, LauncherProductId, WeatherReports);
    hid.plug("L", LauncherVendorId, LauncherProductId, LauncherReports);
    KnownPositions positions;
    positions.travel = TravelTimes{6300ms, 6100ms, 1200ms, 1000ms};
    const auto listed = list();
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(launcherCount(listed), 1u);
    EXPECT_EQ(calibrationOf(positions, listed[0], 1), Calibration::NotCalibrated);
    EXPECT_EQ(calibrationOf(positions, listed[1], 1), Calibration::Calibrated);
}

TEST_F(LauncherListTest, NoLauncherIsSaidAndIsAFailure)
{
    hid.plug("keyboard", 0x046d, 0xc31c, 8, 1);
    const auto launchers = list();
    EXPECT_TRUE(launchers.empty());
    EXPECT_EQ(textOf(launchers),
              "No launcher found (USB ID 1941:8021). Plug one in, then ask again.\n");
    EXPECT_EQ(launcherListStatus(launchers), ExitNoDrivableLauncher);
}

// The descriptor could not be read: said with why, not taken for one without an output report.
TEST_F(LauncherListTest, AnUnreadableDescriptorIsSaidWithItsErrno)
{
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    hid.failDescriptorRead("L", EIO);
    const auto launchers = list();
    EXPECT_EQ(textOf(launchers),
              "/dev/hidraw0  -  1941:8021  not calibrated  cannot be driven: its report "
              "descriptor cannot be read (Input/output error)\n");
    EXPECT_EQ(launcherListStatus(launchers), ExitNoDrivableLauncher);
}

// The korvanel that serves the bus holds a launcher: listed as served by it, and one to drive;
// a launcher another process holds stays in use. Nobody is asked while nothing is in use.
TEST_F(LauncherListTest, ALauncherTheBusServerHoldsIsServedByIt)
{
    hid.plug("A", LauncherVendorId, LauncherProductId, 8, 8);
    hid.plug("B", LauncherVendorId, LauncherProductId, 8, 8);
    int asked = 0;
    const ServerLook server = [&asked] {
        ++asked;
        return std::optional<BusServer>(BusServer{4242, BusFront::Service});
    };
    auto listed = listLaunchers(
        hid, [this](const std::string &node) { return probes[node]; }, server);
    EXPECT_EQ(asked, 0) << "the bus was asked with no launcher in use";

    probes["/dev/hidraw0"] = held(4242, "korvanel");
    probes["/dev/hidraw1"] = held(977, "korvanel");
    listed = listLaunchers(
        hid, [this](const std::string &node) { return probes[node]; }, server);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(textOf(listed),
              "/dev/hidraw0  -  1941:8021  not calibrated  served by korvanel (process 4242, "
              "korvanel --service)\n"
              "  Actions are handed to it; the window and the timed form take the launcher over\n"
              "  from it. To end the service: systemctl --user stop korvanel, or kill 4242.\n"
              "/dev/hidraw1  -  1941:8021  not calibrated  cannot be driven: in use by process 977 "
              "(korvanel)\n"
              "  End that program to drive the launcher from here.\n");
    EXPECT_EQ(launcherListStatus(listed), ExitDone);
    listed.pop_back();
    listed.front().state.drivability = Drivability::InUse;
    EXPECT_EQ(launcherListStatus(listed), ExitNoDrivableLauncher);
}

// --list --json: what each device is, as programs read it. The node, the port and the words go
// in as the system gave them and come out as JSON escapes them.
TEST(LauncherListJson, AnObjectADeviceWithAKeywordForItsVerdict)
{
    const auto device = [](std::string node, std::string port, Drivability drivability,
                           ReportShape shape = ReportShape::Launcher) {
        ListedLauncher listed;
        listed.vendorId = LauncherVendorId;
        listed.productId = LauncherProductId;
        listed.port = std::move(port);
        listed.state.node = std::move(node);
        listed.state.drivability = drivability;
        listed.state.shape = shape;
        listed.state.holderPid = 4242;
        listed.state.error = EACCES;
        return listed;
    };
    struct Row {
        ListedLauncher listed;
        Calibration calibration;
        const char *json; // the object, as a compact JSON text
    };
    const Row rows[] = {
        {device("/dev/hidraw0", "usb-1-2", Drivability::Drivable), Calibration::Calibrated,
         R"j({"calibrated":true,"node":"/dev/hidraw0","port":"usb-1-2","product_id":32801,)j"
         R"j("vendor_id":6465,"verdict":"ready","words":"can be driven"})j"},
        {device("/dev/hidraw1", "", Drivability::NoAccess), Calibration::NotCalibrated,
         R"j({"calibrated":false,"node":"/dev/hidraw1","port":null,"product_id":32801,)j"
         R"j("vendor_id":6465,"verdict":"no-access","words":"cannot be driven: you may not )j"
         R"j(open it for reading and writing (Permission denied)"})j"},
        {device("/dev/hidraw2", "usb-1-3", Drivability::Served), Calibration::Unknown,
         R"j({"calibrated":null,"node":"/dev/hidraw2","port":"usb-1-3","product_id":32801,)j"
         R"j("vendor_id":6465,"verdict":"served","words":"served by korvanel (process 4242, )j"
         R"j(korvanel --service)"})j"},
        // A name of the system's choosing: escaped by the JSON, not by the terminal's rule.
        {device("/dev/\"x\"\n\x1b", "usb-\\", Drivability::InUse), Calibration::NotCalibrated,
         R"j({"calibrated":false,"node":"/dev/\"x\"\n\u001b","port":"usb-\\",)j"
         R"j("product_id":32801,"vendor_id":6465,"verdict":"in-use","words":"cannot be )j"
         R"j(driven: in use by process 4242"})j"},
    };
    struct KeywordRow {
        Drivability drivability;
        ReportShape shape;
        const char *keyword;
    };
    for (const KeywordRow &row : {
             KeywordRow{Drivability::HolderUnknown, ReportShape::Launcher, "ready"},
             KeywordRow{Drivability::NotALauncher, ReportShape::NoCommandReport,
                        "no-output-report"},
             KeywordRow{Drivability::NotALauncher, ReportShape::Numbered, "no-output-report"},
             KeywordRow{Drivability::NotALauncher, ReportShape::NoInputReport, "no-input-report"},
             KeywordRow{Drivability::NotALauncher, ReportShape::ShortInputReport,
                        "no-input-report"},
             KeywordRow{Drivability::NoDescriptor, ReportShape::Unknown, "unreadable"},
             KeywordRow{Drivability::Failed, ReportShape::Launcher, "not-opened"},
         }) {
        EXPECT_EQ(verdictKeyword(device("/dev/hidraw0", "", row.drivability, row.shape).state),
                  row.keyword)
            << row.keyword;
    }

    std::vector<ListedLauncher> listed;
    std::map<std::string, Calibration> calibrations;
    for (const Row &row : rows) {
        listed.push_back(row.listed);
        calibrations[row.listed.state.node] = row.calibration;
    }
    const std::string json = launcherListJson(listed, [&](const ListedLauncher &launcher) {
        return calibrations.at(launcher.state.node);
    });
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    ASSERT_TRUE(document.isArray()) << json;
    const QJsonArray array = document.array();
    ASSERT_EQ(array.size(), static_cast<qsizetype>(std::size(rows)));
    for (qsizetype i = 0; i < array.size(); ++i)
        EXPECT_EQ(
            QJsonDocument(array.at(i).toObject()).toJson(QJsonDocument::Compact).toStdString(),
            rows[i].json);
    EXPECT_EQ(json.back(), '\n');
    EXPECT_EQ(launcherListJson({}, [](const ListedLauncher &) { return Calibration::Unknown; }),
              "[\n]\n");
}

TEST_F(LauncherListTest, NothingIsOpened)
{
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    list();
    EXPECT_EQ(hid.openHandles("L"), 0);
    EXPECT_TRUE(hid.writes().empty());
}

TEST(LockHolder, FindsTheHolderOfTheNodesInodeOnly)
{
    const std::string locks = "1: POSIX  ADVISORY  WRITE 811 fd:01:1234 0 EOF\n"
                              "2: FLOCK  ADVISORY  WRITE 977 00:05:1234 0 EOF\n"
                              "2: -> FLOCK  ADVISORY  WRITE 978 00:05:1234 0 EOF\n"
                              "3: OFDLCK ADVISORY  WRITE -1 00:05:99 0 EOF\n"
                              "4: FLOCK  ADVISORY  WRITE 300 1a:2b:77 0 EOF\n";
    struct Row {
        unsigned major, minor;
        unsigned long inode;
        std::optional<int> holder;
    };
    for (const Row &row :
         {Row{0, 5, 1234, 977}, Row{0xfd, 1, 1234, 811},
          Row{0, 5, 99, 0}, // an open file lock names no process
          Row{0x1a, 0x2b, 77, 300}, Row{0, 5, 77, std::nullopt}, Row{0, 6, 1234, std::nullopt}})
        EXPECT_EQ(hid::lockHolder(locks, row.major, row.minor, row.inode), row.holder)
            << row.major << ":" << row.minor << ":" << row.inode;
    EXPECT_EQ(hid::lockHolder("", 0, 5, 1234), std::nullopt);
    EXPECT_EQ(hid::lockHolder("garbage\n1:\n", 0, 5, 1234), std::nullopt);
}

// The real system: a lock this process takes shows in /proc/locks under its own id.
TEST(ProbeNode, SeesALockOnTheFileAndWhoHoldsIt)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const std::string path = file.fileName().toStdString();
    NodeProbe probe = hid::probeNode(path);
    EXPECT_EQ(probe.accessError, 0);
    EXPECT_FALSE(probe.locked);

    ASSERT_EQ(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);
    probe = hid::probeNode(path);
    EXPECT_TRUE(probe.locked);
    EXPECT_EQ(probe.holderPid, ::getpid());
    std::ifstream comm("/proc/self/comm");
    std::string self;
    std::getline(comm, self);
    EXPECT_EQ(probe.holderName, self);

    ASSERT_EQ(::flock(file.handle(), LOCK_UN), 0);
    EXPECT_FALSE(hid::probeNode(path).locked);
}

TEST(ProbeNode, AMissingNodeCannotBeOpened)
{
    const NodeProbe probe = hid::probeNode("/nonexistent/hidraw9");
    EXPECT_EQ(probe.accessError, ENOENT);
    EXPECT_FALSE(probe.locked);
}

} // namespace
} // namespace korvanel
