#pragma once

#include "ActionService.h"
#include "ChainHost.h"
#include "Command.h"
#include "FakeHidOs.h"
#include "PrivateBus.h"
#include "ProblemLog.h"
#include "ServiceOutput.h"
#include "WaitFor.h"

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvanel::test {

inline constexpr const char *LauncherInstance = "L";
// What "at once" and "promptly" allow on a loaded machine.
inline constexpr std::chrono::milliseconds Promptly{2000};

// The properties as GetAll serves them, by name: each one's D-Bus signature and value.
struct Properties {
    std::map<QString, QString> signatures;
    std::map<QString, QVariant> values;
};

// korvanel's object on a bus of the test's own, over a ChainHost on the fake HID system (which
// lends its launcher, as korvanel --service does), and
// two more connections to call it from, as other programs would. The settings file has a
// target and no travel times. Homing with no end stop showing keeps an action running for as
// long as a test needs (its bound is many seconds); reportTheCorner() ends it.
class ServiceFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void writeSettings(const QByteArray &content);
    // The service on the bus, as --service puts it there, with the launcher plugged in (at
    // `port`, if one is given) or not.
    void serve(bool plugged = true, const std::string &port = {});

    void report(std::uint8_t stopByte0, std::uint8_t stopByte1);
    void reportTheCorner();

    static QDBusPendingCall call(const QDBusConnection &from, const QString &method,
                                 const QVariantList &arguments = {});
    // Home from `from`, once the launcher is seen to drive towards the corner.
    QDBusPendingCall startHoming(const QDBusConnection &from);

    static bool answered(const QDBusPendingCall &pending,
                         std::chrono::milliseconds limit = DefaultWaitLimit);
    static void expectDone(const QDBusPendingCall &pending);
    // Refused with the error named `error` and the message of `line`, within `limit`.
    static void expectRefused(const QDBusPendingCall &pending, const std::string &error,
                              const std::string &line,
                              std::chrono::milliseconds limit = DefaultWaitLimit);

    // The command byte of each write that went out to the launcher.
    std::vector<Command> commands() const;
    std::optional<Command> lastCommand() const;

    Properties getAll(const QDBusConnection &from);

    QTemporaryDir config_;
    QProcessEnvironment environment_;
    PrivateBus bus_;
    QDBusConnection serviceBus_{QString()};
    QDBusConnection caller_{QString()};
    QDBusConnection other_{QString()};
    FakeHidOs hid_;
    ProblemLog problems_;
    std::unique_ptr<ChainHost> host_;
    std::unique_ptr<ActionService> service_;
    int hostChanges_ = 0;           // the host's ticks that found something changed
    std::vector<std::string> said_; // the service's lines for standard error
};

} // namespace korvanel::test
