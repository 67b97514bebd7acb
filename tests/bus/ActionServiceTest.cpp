// The served object as other programs meet it: called from connections of their own on a bus
// of the test's own, with a launcher on the fake HID system behind it.
#include "BusNames.h"
#include "BusWords.h"
#include "Launcher.h"
#include "LauncherWords.h"
#include "Messages.h"
#include "ServiceFixture.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QFile>

#include <unistd.h>

#include <limits>

namespace korvanel {
namespace {

// The changes PropertiesChanged announced, in order. QtDBus hands a bus signal only to a slot
// named by its signature.
class Announcements : public QObject {
    Q_OBJECT

  public:
    std::vector<QVariantMap> changes;
    QStringList interfaces;

  public slots:
    void take(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        interfaces << interface;
        changes.push_back(changed);
    }
};

// A connection of its own that hears what the service announces, from the moment this returns:
// a round trip to the daemon puts the match in force.
QDBusConnection listenTo(test::PrivateBus &bus, Announcements &announcements)
{
    QDBusConnection listener = bus.connect("listener");
    EXPECT_TRUE(listener.connect(BusName, BusPath, "org.freedesktop.DBus.Properties",
                                 "PropertiesChanged", &announcements,
                                 SLOT(take(QString, QVariantMap, QStringList))));
    EXPECT_TRUE(listener.interface()->isServiceRegistered(BusName).value());
    return listener;
}

using ActionServiceTest = test::ServiceFixture;
using test::Homing;
using test::LauncherInstance;
using test::Promptly;

ServedPosition positionOf(const QVariant &value)
{
    ServedPosition position;
    value.value<QDBusArgument>() >> position;
    return position;
}

ServedSettings settingsOf(const QVariant &value)
{
    ServedSettings settings;
    value.value<QDBusArgument>() >> settings;
    return settings;
}

TEST_F(ActionServiceTest, ABadCallIsToldSoWhileAnotherActionRuns)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const QDBusPendingCall homing = startHoming(caller_);
    struct Bad {
        const char *method;
        QVariantList arguments;
        std::string sentence;
    };
    const Bad bad[] = {
        {"Fire",
         {QVariant::fromValue(0U)},
         "--fire '0': the number of shots is a whole number from 1 to 99"},
        {"AimAt",
         {std::numeric_limits<double>::quiet_NaN(), 1.0},
         "--aim 'nan,1': PAN and TILT are numbers of degrees, as in --aim 120.5,10"},
        {"Run", {QStringList{"--aim"}}, "--aim needs PAN,TILT in degrees or a target's name"},
    };
    for (const Bad &each : bad) {
        SCOPED_TRACE(each.method);
        expectRefused(call(other_, each.method, each.arguments), "BadArgument", each.sentence,
                      Promptly);
    }
    // What only the settings can tell waits its turn: a call that would wait is Busy before
    // the settings file is read.
    expectRefused(call(other_, "Aim", {QStringLiteral("carol")}), "Busy", busyText(), Promptly);
    EXPECT_FALSE(homing.isFinished());
    EXPECT_EQ(lastCommand(), Homing) << "the running action goes on";
    reportTheCorner();
    expectDone(homing);
    EXPECT_EQ(lastCommand(), CmdStop);
}

TEST_F(ActionServiceTest, ASecondCallIsBusyAtOnceAndTheFirstGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const QDBusPendingCall first = startHoming(caller_);
    const std::size_t writesBefore = hid_.writes().size();
    expectRefused(call(other_, "Fire", {QVariant::fromValue(1U)}), "Busy", busyText(), Promptly);
    expectRefused(call(caller_, "Home"), "Busy", busyText(), Promptly);
    EXPECT_EQ(hid_.writes().size(), writesBefore) << "nothing was sent for a busy call";
    EXPECT_FALSE(first.isFinished());

    reportTheCorner();
    expectDone(first);
    EXPECT_EQ(lastCommand(), CmdStop);
    // Its turn has come.
    const QDBusPendingCall next = call(other_, "Home");
    expectDone(next);
}

TEST_F(ActionServiceTest, StopFromAnotherConnectionEndsTheRunningCall)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const QDBusPendingCall homing = startHoming(caller_);
    const QDBusPendingCall stop = call(other_, "Stop");
    expectDone(stop);
    expectRefused(homing, "Stopped", stoppedByCallerText(), Promptly);
    EXPECT_EQ(lastCommand(), CmdStop);
    // With nothing running, a stop still goes out.
    const std::size_t stopsBefore = commands().size();
    expectDone(call(other_, "Stop"));
    EXPECT_EQ(commands().size(), stopsBefore + 1);
    EXPECT_EQ(lastCommand(), CmdStop);
}

TEST_F(ActionServiceTest, ACallerThatLeavesTheBusHasTheLauncherStopped)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    QString gone;
    {
        // No copy of the connection may outlive this scope, or it would not close.
        const QDBusConnection leaving = bus_.connect("leaving");
        gone = leaving.name();
        const QDBusPendingCall homing = startHoming(leaving);
    }
    bus_.drop(gone);
    EXPECT_TRUE(test::waitFor([this] { return lastCommand() == CmdStop; }, Promptly))
        << "the launcher was left homing";
    // The launcher is free for the next caller.
    const QDBusPendingCall next = startHoming(caller_);
    reportTheCorner();
    expectDone(next);
}

// A bus whose policy will not say which process a connection is.
class ServiceUnderStrictBusTest : public test::ServiceFixture {
  protected:
    void SetUp() override
    {
        bus_.denyBusMethod("GetConnectionUnixProcessID");
        test::ServiceFixture::SetUp();
    }
};

TEST_F(ServiceUnderStrictBusTest, TheCallerUnknownIsSaidOnceAndTheLeaseStillHolds)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    for (int round = 0; round < 2; ++round) {
        const QDBusPendingCall homing = startHoming(caller_);
        reportTheCorner();
        expectDone(homing);
        report(0, 0);
    }
    // The bus's answer may come after the action ended: it is said all the same.
    EXPECT_TRUE(test::waitFor([this] { return !said_.empty(); }, Promptly));
    EXPECT_EQ(said_, std::vector<std::string>{
                         callerUnknownText("org.freedesktop.DBus.Error.AccessDenied")});
    // Without its process the caller is still known by its connection: when it goes, so does
    // the action, and the launcher stops.
    QString gone;
    {
        const QDBusConnection leaving = bus_.connect("leaving");
        gone = leaving.name();
        const QDBusPendingCall homing = startHoming(leaving);
    }
    bus_.drop(gone);
    EXPECT_TRUE(test::waitFor([this] { return lastCommand() == CmdStop; }, Promptly))
        << "the launcher was left homing";
    // The daemon answers the service's connection in order: once a question of its own is
    // answered, every earlier answer is in, and the last two questions' were heard.
    const QDBusPendingCall id = serviceBus_.interface()->asyncCall(QStringLiteral("GetId"));
    ASSERT_TRUE(test::waitFor([&] { return id.isFinished(); }, Promptly));
    QCoreApplication::processEvents();
    EXPECT_EQ(said_.size(), 1U);
}

TEST_F(ActionServiceTest, NoLauncherWhenNonePluggedIn)
{
    ASSERT_NO_FATAL_FAILURE(serve(false));
    expectRefused(call(caller_, "Home"), "NoLauncher", noLauncherForActionsText(), Promptly);
    expectRefused(call(caller_, "Fire", {QVariant::fromValue(2U)}), "NoLauncher",
                  noLauncherForActionsText(), Promptly);
    EXPECT_TRUE(hid_.writes().empty());
}

TEST_F(ActionServiceTest, ALauncherUnpluggedMidCallEndsItAndIsWrittenNoMore)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const QDBusPendingCall homing = startHoming(caller_);
    const std::size_t writesBefore = hid_.writes().size();
    hid_.unplug(LauncherInstance);
    hid_.notify();
    expectRefused(homing, "NoLauncher", launcherLostDuringActionsText(), Promptly);
    // Asked to stop, and after the next tick: still nothing for a launcher that is gone.
    expectDone(call(other_, "Stop"));
    const int changes = hostChanges_;
    ASSERT_TRUE(test::waitFor([&] { return hostChanges_ > changes; }));
    EXPECT_EQ(hid_.writes().size(), writesBefore);
    expectRefused(call(other_, "Home"), "NoLauncher", noLauncherForActionsText(), Promptly);
    EXPECT_EQ(hid_.writes().size(), writesBefore);
}

// Two launchers at the service: a call must name the one driven there, and nothing goes to the
// other whatever is asked, not even a stop at the start.
TEST_F(ActionServiceTest, WithTwoLaunchersACallNamesTheOneDrivenOrIsRefused)
{
    hid_.plug("A", LauncherVendorId, LauncherProductId, 8, 8);
    hid_.setPort("A", "usb-1-2");
    hid_.plug(test::LauncherInstance, LauncherVendorId, LauncherProductId, 8, 8);
    hid_.setPort(test::LauncherInstance, "usb-1-3");
    ASSERT_NO_FATAL_FAILURE(serve(false));
    ASSERT_TRUE(
        test::waitFor([this] { return host_->shown().kind == ShownLauncher::Kind::Launcher; }));
    report(0, 0);
    const auto sentToA = [this] {
        std::vector<Command> sent;
        for (const test::FakeHidOs::Write &write : hid_.writes()) {
            if (write.instance == "A")
                sent.push_back(write.bytes.at(1));
        }
        return sent;
    };
    const std::size_t writesBefore = hid_.writes().size();

    // A call that names no launcher is refused: no port is served, none is named.
    test::Properties properties = getAll(other_);
    EXPECT_EQ(properties.values["Port"].toString(), QString());
    EXPECT_EQ(properties.values["Launcher"].toString().toStdString(),
              shownLightWords(host_->shown()).name);
    expectRefused(call(caller_, "Home"), "BadArgument",
                  "korvanel: 2 launchers can be driven: say which one with --device PORT or "
                  "--device NODE, or with device= under [launcher] in the settings file\n"
                  "  /dev/hidraw0  usb-1-2\n"
                  "  /dev/hidraw1  usb-1-3",
                  Promptly);
    expectRefused(
        call(caller_, "Run", {QStringList{"--device", "usb-1-2", "--home"}}), "OtherLauncher",
        "korvanel: this korvanel drives the launcher at usb-1-3, not 'usb-1-2'", Promptly);
    // No launcher at all: refused as the command line refuses it, not as another launcher.
    expectRefused(call(caller_, "Run", {QStringList{"--device", "/dev/null", "--home"}}),
                  "BadArgument",
                  "korvanel: --device '/dev/null': not a launcher; korvanel --list shows the "
                  "launchers' ports and nodes",
                  Promptly);
    // An empty choice is kept and refused, as the command line keeps it: not dropped, which
    // would read the next action as the launcher.
    expectRefused(call(caller_, "Run", {QStringList{"--device", "", "--home"}}), "BadArgument",
                  "korvanel: --device is empty: give a launcher's port or node; korvanel --list "
                  "shows the launchers' ports and nodes",
                  Promptly);
    EXPECT_EQ(hid_.writes().size(), writesBefore) << "a refused call sent something";

    const QDBusPendingCall homing =
        call(caller_, "Run", {QStringList{"--device", "/dev/hidraw1", "--home"}});
    ASSERT_TRUE(test::waitFor([this] { return lastCommand() == test::Homing; }));
    expectDone(call(other_, "Stop"));
    ASSERT_TRUE(answered(homing, Promptly));
    EXPECT_EQ(sentToA(), std::vector<Command>{});
}

// A device with the launcher's IDs and another's reports (a weather station's: report ID 1)
// beside the launcher: no second launcher, so a call needs no choice, the plain [travel]
// applies, and the device is never written to.
TEST_F(ActionServiceTest, AnotherKindOfDeviceIsNoSecondLauncher)
{
    hid_.plug("W", LauncherVendorId, LauncherProductId,
              test::FakeHidOs::vendorDescriptor(16, 2, 1));
    hid_.setPort("W", "usb-1-2");
    writeSettings("[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n");
    ASSERT_NO_FATAL_FAILURE(serve());
    EXPECT_TRUE(getAll(other_).values["Calibrated"].toBool()) << "the plain [travel] is not used";
    const QDBusPendingCall homing = startHoming(caller_);
    reportTheCorner();
    expectDone(homing);
    for (const test::FakeHidOs::Write &write : hid_.writes())
        EXPECT_NE(write.instance, "W");
}

// Port is the launcher a call that names none drives: told as a second launcher comes, which
// leaves no call without a choice, and told again as it goes.
TEST_F(ActionServiceTest, PortFollowsTheLaunchersPluggedIn)
{
    hid_.plug(LauncherInstance, LauncherVendorId, LauncherProductId, 8, 8);
    hid_.setPort(LauncherInstance, "usb-1-3");
    ASSERT_NO_FATAL_FAILURE(serve(false));
    ASSERT_TRUE(
        test::waitFor([this] { return host_->shown().kind == ShownLauncher::Kind::Launcher; }));
    // A tick has told what the launcher brought.
    const int changes = hostChanges_;
    ASSERT_TRUE(test::waitFor([&] { return hostChanges_ > changes; }));
    test::Properties properties = getAll(other_);
    EXPECT_EQ(properties.values["Port"].toString(), "usb-1-3");
    EXPECT_EQ(properties.values["Launcher"].toString(), "Launcher: ready, port usb-1-3");

    Announcements announcements;
    const QDBusConnection listener = listenTo(bus_, announcements);
    const auto lastPort = [&announcements]() -> std::optional<QString> {
        for (auto changed = announcements.changes.rbegin(); changed != announcements.changes.rend();
             ++changed) {
            if (changed->contains("Port"))
                return changed->value("Port").toString();
        }
        return std::nullopt;
    };
    hid_.plug("A", LauncherVendorId, LauncherProductId, 8, 8);
    hid_.setPort("A", "usb-1-2");
    hid_.notify();
    ASSERT_TRUE(test::waitFor([&] { return lastPort() == QString(); }))
        << "Port was not told empty with two launchers";
    EXPECT_EQ(getAll(other_).values["Launcher"].toString(), "Launcher: ready");
    hid_.unplug("A");
    hid_.notify();
    ASSERT_TRUE(test::waitFor([&] { return lastPort() == "usb-1-3"; }))
        << "Port was not told again with one launcher";
}

TEST_F(ActionServiceTest, PropertiesChangedTellsBusyThenNotBusy)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    Announcements announcements;
    const QDBusConnection listener = listenTo(bus_, announcements);

    const QDBusPendingCall homing = startHoming(caller_);
    reportTheCorner();
    expectDone(homing);
    std::vector<bool> busy;
    ASSERT_TRUE(test::waitFor([&] {
        busy.clear();
        for (const QVariantMap &changed : announcements.changes) {
            if (changed.contains("Busy"))
                busy.push_back(changed.value("Busy").toBool());
        }
        return busy.size() >= 2;
    }));
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    for (const QString &interface : std::as_const(announcements.interfaces))
        EXPECT_EQ(interface.toStdString(), BusInterface);
}

TEST_F(ActionServiceTest, GetAllServesEveryPropertyWithItsType)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    test::Properties properties = getAll(other_);
    const std::map<QString, QString> types{
        {"Activity", "s"}, {"Busy", "b"},         {"Calibrated", "b"},         {"Launcher", "s"},
        {"Port", "s"},     {"Position", "(bdd)"}, {"Settings", "(sddubuuuus)"}};
    EXPECT_EQ(properties.signatures, types);
    EXPECT_FALSE(properties.values["Busy"].toBool());
    EXPECT_FALSE(properties.values["Calibrated"].toBool()) << "no travel times yet";
    EXPECT_EQ(properties.values["Launcher"].toString().toStdString(),
              shownLightWords(host_->shown()).name);
    EXPECT_FALSE(positionOf(properties.values["Position"]).known);
    EXPECT_EQ(properties.values["Activity"].toString(), QString()) << "no action runs";
    const QString file = config_.path() + "/korvanel/korvanel.conf";
    const ServedSettings defaults = settingsOf(properties.values["Settings"]);
    EXPECT_EQ(defaults.file, file);
    EXPECT_FALSE(defaults.travelKnown);
    EXPECT_EQ(defaults.shotMs, static_cast<std::uint32_t>(DefaultShot.count()));
    EXPECT_EQ(defaults.spanPan, DefaultSpan.pan);

    const QDBusPendingCall homing = startHoming(caller_);
    EXPECT_TRUE(getAll(other_).values["Busy"].toBool());
    reportTheCorner();
    expectDone(homing);
    writeSettings("[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n");
    properties = getAll(other_);
    EXPECT_EQ(properties.signatures, types);
    EXPECT_FALSE(properties.values["Busy"].toBool());
    EXPECT_TRUE(properties.values["Calibrated"].toBool());
    EXPECT_EQ(positionOf(properties.values["Position"]), (ServedPosition{true, 0, 0}))
        << "homed: in the corner";
    writeSettings("[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n"
                  "[span]\npan_degrees=300\ntilt_degrees=50\n[fire]\nshot_ms=3000\n");
    const ServedSettings now = settingsOf(getAll(other_).values["Settings"]);
    EXPECT_EQ(now,
              (ServedSettings{defaults.port, 300, 50, 3000, true, 6300, 6100, 1200, 1000, file}));
}

// Run's reply says how many actions the chain carried out; Home's stays empty, as it was.
TEST_F(ActionServiceTest, RunRepliesWithTheActionsItCarriedOut)
{
    writeSettings("[targets]\nalice=120,10\n"
                  "[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n");
    ASSERT_NO_FATAL_FAILURE(serve());
    const QDBusPendingCall run = call(caller_, "Run", {QStringList{"--home", "--fire"}});
    ASSERT_TRUE(test::waitFor([this] { return lastCommand() == test::Homing; }));
    reportTheCorner();
    ASSERT_TRUE(answered(run, std::chrono::seconds(10)));
    const QDBusMessage reply = run.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.signature(), "u");
    EXPECT_EQ(reply.arguments().value(0).toUInt(), 2u);

    const QDBusPendingCall home = call(caller_, "Home");
    ASSERT_TRUE(answered(home, Promptly));
    EXPECT_EQ(home.reply().signature(), "");
}

// Activity says what the running action is doing, in the command line's words, is announced as
// it changes (the time of a long stage moving on too) and is empty again, in the same
// announcement as Busy, once the action has ended.
TEST_F(ActionServiceTest, ActivityTellsTheStageAsItGoesAndNothingOnceDone)
{
    writeSettings("[targets]\nalice=120,10\n"
                  "[travel]\nright_ms=6300\nleft_ms=6100\nup_ms=1200\ndown_ms=1000\n");
    ASSERT_NO_FATAL_FAILURE(serve());
    Announcements announcements;
    const QDBusConnection listener = listenTo(bus_, announcements);

    // Nobody knows where the launcher points: the aim homes first.
    const QDBusPendingCall aim = call(caller_, "Aim", {QStringLiteral("alice")});
    const auto activities = [&announcements] {
        QStringList said;
        for (const QVariantMap &changed : announcements.changes) {
            if (changed.contains("Activity"))
                said << changed.value("Activity").toString();
        }
        return said;
    };
    const QString homing = QStringLiteral("--aim alice: finding the corner");
    ASSERT_TRUE(test::waitFor([&] { return activities().contains(homing); }))
        << activities().join('|').toStdString();
    EXPECT_TRUE(getAll(other_).values["Activity"].toString().startsWith(homing));
    // Said again with its time while the homing goes on.
    ASSERT_TRUE(test::waitFor([&] {
        const QStringList said = activities();
        return !said.isEmpty() && said.last().startsWith(homing + " (") &&
               said.last().endsWith(" s)");
    })) << activities().join('|').toStdString();
    EXPECT_FALSE(aim.isFinished());

    expectDone(call(other_, "Stop"));
    expectRefused(aim, "Stopped", stoppedByCallerText());
    ASSERT_TRUE(test::waitFor([&] { return activities().last().isEmpty(); }));
    for (const QVariantMap &changed : announcements.changes) {
        if (changed.contains("Busy") && !changed.value("Busy").toBool()) {
            ASSERT_TRUE(changed.contains("Activity"));
            EXPECT_EQ(changed.value("Activity").toString(), QString());
        }
    }
    EXPECT_EQ(getAll(other_).values["Activity"].toString(), QString());
}

TEST(ActionServiceName, ServeSaysWhoOwnsTheNameWhenItIsTaken)
{
    test::PrivateBus bus;
    ASSERT_EQ(bus.start(), std::nullopt);
    const QDBusConnection owner = bus.connect("owner");
    ASSERT_EQ(owner.interface()->registerService(BusName).value(),
              QDBusConnectionInterface::ServiceRegistered);
    const QDBusConnection serviceBus = bus.connect("service");
    ActionService service({}, QProcessEnvironment());

    QFile comm("/proc/self/comm");
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    const std::string name = comm.readAll().trimmed().toStdString();
    EXPECT_EQ(service.serve(serviceBus),
              "korvanel: cannot serve io.github.korvanel.Korvanel1 on the session bus: process " +
                  std::to_string(getpid()) + " (" + name + ") owns the name");
    EXPECT_EQ(serviceBus.objectRegisteredAt(BusPath), nullptr) << "nothing is left half served";
    EXPECT_EQ(owner.interface()->serviceOwner(BusName).value(), owner.baseService());
}

} // namespace
} // namespace korvanel

#include "ActionServiceTest.moc"
