// korvanel --service, the whole process on a launcher in memory, when its bus daemon dies: the
// launcher is stopped before the process says a word, and it ends rather than lingering.
#include "BusNames.h"
#include "Command.h"
#include "ExitStatus.h"
#include "PrivateBus.h"
#include "ServiceOutput.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace korvanel {
namespace {

using namespace std::chrono_literals;
using test::Homing;
using test::parse;
using test::Said;

const QString BusGoneLine =
    "korvanel: the session bus went away: nobody is left to serve; the launcher is stopped";

struct Case {
    const char *name;
    bool chainRunning; // a caller's chain drives the launcher when the daemon dies
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class ServiceBusGone : public testing::TestWithParam<Case> {};

TEST_P(ServiceBusGone, StopsTheLauncherFirstThenEndsWith17AndOneLine)
{
    test::PrivateBus bus;
    ASSERT_EQ(bus.start(), std::nullopt);
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");

    QProcess service;
    service.setProcessEnvironment(environment);
    // One pipe for both: the order of the stop and the line is the order they were written.
    service.setProcessChannelMode(QProcess::MergedChannels);
    service.start(KORVANEL_FAKE_LAUNCHER, {"--service"});
    ASSERT_TRUE(service.waitForStarted());

    const QDBusConnection caller = bus.connect("caller");
    ASSERT_TRUE(test::waitFor([&] {
        return caller.interface()->isServiceRegistered(BusName).value();
    })) << "the service never owned the name";
    std::optional<QDBusPendingCall> run;
    if (GetParam().chainRunning) {
        // The fake launcher never shows an end stop: homing drives until it is stopped, and
        // the shots would follow it.
        QDBusMessage message =
            QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, "Run");
        message << QStringList{"--home", "--fire", "3"};
        run = caller.asyncCall(message, 60000);
        ASSERT_TRUE(test::waitFor([&] {
            const std::vector<Said> said = parse(service.peek(1 << 20));
            return !said.empty() && said.back().writeMs && said.back().command == Homing;
        })) << "homing never drove the launcher";
    }
    // What was said before the kill; nothing is written between homing's command and a stop.
    const std::size_t before = parse(service.peek(1 << 20)).size();
    QElapsedTimer sinceKill;
    sinceKill.start();
    bus.kill();

    const bool ended = service.waitForFinished(5000);
    const qint64 endedMs = sinceKill.elapsed();
    if (!ended) {
        service.kill();
        service.waitForFinished();
    }
    const std::vector<Said> said = parse(service.readAll());
    ASSERT_TRUE(ended) << "the service lingered with no bus";
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), ExitBusTrouble);
    EXPECT_LT(endedMs, 2000) << "the service was slow to end";

    // From the kill on: stops only, then the one line, last.
    ASSERT_GE(said.size(), before);
    std::optional<std::size_t> firstStop;
    std::optional<std::size_t> line;
    for (std::size_t i = before; i < said.size(); ++i) {
        if (said[i].line == BusGoneLine && !line)
            line = i;
        if (!said[i].writeMs)
            continue;
        EXPECT_EQ(said[i].command, CmdStop) << "a command went out after the bus died";
        if (!firstStop)
            firstStop = i;
    }
    ASSERT_TRUE(line.has_value()) << "no line said the bus went away";
    EXPECT_EQ(*line, said.size() - 1) << "something came after the line";
    if (GetParam().chainRunning) {
        // A launcher that never moved needs no stop; one left homing does, before the line.
        ASSERT_TRUE(firstStop.has_value()) << "no stop after the bus died";
        EXPECT_LT(*firstStop, *line) << "the line came before the stop";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ServiceBusGone,
                         testing::Values(Case{"MidChain", true}, Case{"Idle", false}),
                         [](const testing::TestParamInfo<Case> &row) {
                             return std::string(row.param.name);
                         });

} // namespace
} // namespace korvanel
