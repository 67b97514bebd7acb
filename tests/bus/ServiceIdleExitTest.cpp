// korvanel --service --idle-exit, the whole process on a launcher in memory: it ends with 0 once
// nothing has needed it for the wait, not while a chain runs, and a call that comes as it ends is
// answered or finds the name free, never left without an answer.
#include "BusNames.h"
#include "ExitStatus.h"
#include "IdleExit.h"
#include "PrivateBus.h"
#include "ServiceOutput.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <map>
#include <optional>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using test::Homing;
using test::parse;
using test::Said;

// Beyond the wait: a look comes every IdleLookInterval, and the machine may be loaded.
constexpr qint64 LateMs = 2000;

class ServiceIdleExit : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(bus_.start(), std::nullopt);
        ASSERT_TRUE(config_.isValid());
        caller_ = bus_.connect("caller");
    }

    void TearDown() override
    {
        if (service_.state() != QProcess::NotRunning) {
            service_.kill();
            service_.waitForFinished();
        }
    }

    // korvanel --service with `options` after it; returns once it owns the name.
    void start(const QStringList &options)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        environment.insert("XDG_CONFIG_HOME", config_.path());
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        service_.setProcessEnvironment(environment);
        service_.setProcessChannelMode(QProcess::MergedChannels);
        service_.start(KORVANEL_FAKE_LAUNCHER, QStringList{"--service"} + options);
        ASSERT_TRUE(service_.waitForStarted());
        ASSERT_TRUE(test::waitFor([&] { return owned(); })) << "the service never owned the name";
    }

    bool owned() const { return caller_.interface()->isServiceRegistered(BusName).value(); }

    // Whether the service ends within `limit`, and then with 0, the name free.
    bool endsWithZero(std::chrono::milliseconds limit)
    {
        if (!service_.waitForFinished(static_cast<int>(limit.count())))
            return false;
        EXPECT_EQ(service_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(service_.exitCode(), ExitDone) << service_.readAll().toStdString();
        EXPECT_FALSE(owned()) << "the name is still owned";
        return true;
    }

    QDBusMessage method(const QString &name) const
    {
        return QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, name);
    }

    // A read of Busy, which takes no call of the service's own: the service stays unused.
    static QDBusMessage busyGet()
    {
        QDBusMessage get = QDBusMessage::createMethodCall(BusName, BusPath,
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << QString::fromLatin1(BusInterface) << QString("Busy");
        return get;
    }

    test::PrivateBus bus_;
    QTemporaryDir config_;
    QDBusConnection caller_{QString()};
    QProcess service_;
};

TEST_F(ServiceIdleExit, NeverUsedItEndsAfterTheWait)
{
    start({"--idle-exit", "1"});
    QElapsedTimer sinceServed;
    sinceServed.start();
    ASSERT_TRUE(endsWithZero(1000ms + std::chrono::milliseconds(LateMs)))
        << "the service did not end once unused";
    EXPECT_LE(sinceServed.elapsed(), 1000 + LateMs);
    // A launcher that never moved is let go without a word to it.
    for (const Said &said : parse(service_.readAll()))
        EXPECT_FALSE(said.writeMs.has_value()) << "a command went out to an unused launcher";
}

TEST_F(ServiceIdleExit, WithoutTheOptionItServesOn)
{
    start({});
    EXPECT_FALSE(service_.waitForFinished(2500)) << "a service started by hand ended by itself";
    EXPECT_TRUE(owned());
}

// Homing on the launcher in memory drives until it is stopped: the service stays for as long
// as it runs, however much longer than the wait, and ends the wait after its end.
TEST_F(ServiceIdleExit, NotWhileAChainRunsThenAfterTheWait)
{
    start({"--idle-exit", "1"});
    QDBusMessage run = method("Run");
    run << QStringList{"--home"};
    const QDBusPendingCall homing = caller_.asyncCall(run, 60000);
    ASSERT_TRUE(test::waitFor([&] {
        const std::vector<Said> said = parse(service_.peek(1 << 20));
        return !said.empty() && said.back().writeMs && said.back().command == Homing;
    })) << "homing never drove the launcher";
    EXPECT_FALSE(service_.waitForFinished(2500)) << "the service ended while a chain ran";

    const QDBusConnection other = bus_.connect("other");
    QElapsedTimer sinceStop;
    sinceStop.start();
    const QDBusMessage stopped = other.call(method("Stop"));
    ASSERT_EQ(stopped.type(), QDBusMessage::ReplyMessage) << stopped.errorMessage().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return homing.isFinished(); }));
    EXPECT_EQ(homing.error().name().toStdString(), busErrorFullName(BusError::Stopped));

    ASSERT_TRUE(endsWithZero(1000ms + std::chrono::milliseconds(LateMs)))
        << "the service did not end after the chain";
    // The wait counts from the chain's end, which the Stop came before.
    EXPECT_GE(sinceStop.elapsed(), 1000);
    const std::vector<Said> said = parse(service_.readAll());
    ASSERT_FALSE(said.empty());
    EXPECT_TRUE(said.back().writeMs.has_value() && said.back().command == CmdStop)
        << "the last word to the launcher was no stop";
}

// A launcher lent to a timed run is in use however long the run takes; the wait counts from
// the moment the service has it back.
TEST_F(ServiceIdleExit, NotWhileTheLauncherIsLentThenAfterTheWait)
{
    start({"--idle-exit", "1"});
    QString gone;
    {
        const QDBusConnection timed = bus_.connect("timed");
        gone = timed.name();
        const QDBusMessage lent = timed.call(method(LendMethod), QDBus::Block, 10000);
        ASSERT_EQ(lent.type(), QDBusMessage::ReplyMessage) << lent.errorMessage().toStdString();
    }
    EXPECT_FALSE(service_.waitForFinished(2500)) << "the service ended while its launcher was lent";
    QElapsedTimer sinceBack;
    sinceBack.start();
    bus_.drop(gone);
    ASSERT_TRUE(endsWithZero(1000ms + std::chrono::milliseconds(LateMs)))
        << "the service did not end once it had the launcher back";
    EXPECT_GE(sinceBack.elapsed(), 1000);
}

// Calls without a break across the end, many in flight: each one is answered by the service
// as it was, or finds nobody owning the name; none is lost with the service.
TEST_F(ServiceIdleExit, CallsAsItEndsAreAnsweredOrFindTheNameFree)
{
    start({"--idle-exit", "1"});
    const QDBusMessage get = busyGet();
    std::vector<QDBusPendingCall> inFlight;
    std::map<QString, int> answers; // by error name, "" for a reply
    QElapsedTimer sinceEnd;
    const auto settle = [&](bool more) {
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            if (!it->isFinished()) {
                ++it;
                continue;
            }
            ++answers[it->isError() ? it->error().name() : QString()];
            it = inFlight.erase(it);
        }
        while (more && inFlight.size() < 16)
            inFlight.push_back(caller_.asyncCall(get, 5000));
    };
    // Until some time after the end.
    ASSERT_TRUE(test::waitFor(
        [&] {
            settle(true);
            if (service_.state() == QProcess::NotRunning && !sinceEnd.isValid())
                sinceEnd.start();
            return sinceEnd.isValid() && sinceEnd.elapsed() > 300;
        },
        1000ms + std::chrono::milliseconds(LateMs) + 5000ms))
        << "the service did not end under the calls";
    ASSERT_TRUE(test::waitFor([&] {
        settle(false);
        return inFlight.empty();
    }));
    EXPECT_EQ(service_.exitCode(), ExitDone);
    const QString nobody = "org.freedesktop.DBus.Error.ServiceUnknown";
    EXPECT_GT(answers[QString()], 0) << "no call was answered before the end";
    EXPECT_GT(answers[nobody], 0) << "no call came after the end";
    for (const auto &[error, count] : answers) {
        EXPECT_TRUE(error.isEmpty() || error == nobody)
            << count << " calls got " << error.toStdString();
    }
}

// The service stopped (SIGSTOP) past its wait while calls queue up for it by the name: on
// waking, it finds the wait over as they are still unread. They were sent to it, so each is
// answered by it before it ends.
TEST_F(ServiceIdleExit, CallsQueuedAsItLeavesAreAnswered)
{
    start({"--idle-exit", "1"});
    const QDBusMessage get = busyGet();
    ASSERT_EQ(::kill(static_cast<pid_t>(service_.processId()), SIGSTOP), 0);
    test::waitFor([] { return false; }, 1000ms + 2 * IdleLookInterval);
    std::vector<QDBusPendingCall> queued;
    for (int i = 0; i < 32; ++i)
        queued.push_back(caller_.asyncCall(get, 10000));
    // Each one routed to the service's connection, unread there.
    test::waitFor([] { return false; }, 200ms);
    ASSERT_EQ(::kill(static_cast<pid_t>(service_.processId()), SIGCONT), 0);
    ASSERT_TRUE(test::waitFor(
        [&] {
            return std::all_of(queued.begin(), queued.end(),
                               [](const QDBusPendingCall &call) { return call.isFinished(); });
        },
        10000ms));
    for (const QDBusPendingCall &call : queued)
        EXPECT_FALSE(call.isError()) << call.error().name().toStdString();
    ASSERT_TRUE(endsWithZero(std::chrono::milliseconds(LateMs)));
}

} // namespace
} // namespace korvanel
