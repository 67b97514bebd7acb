/*
 * Runs the bus service inside the test process, on an in-memory launcher and a private bus, and
 * calls it as separate programs would. SetUp prepares settings and three connections; a test then
 * calls serve, which joins a ChainHost to an ActionService through a Front of callbacks. Calls
 * travel over the real bus to the service, through the Front to the host, and end as writes
 * recorded by hid_. The helpers check both ends: the reply a caller gets and the commands the
 * launcher was sent.
 */
#include "ServiceFixture.h"

#include "ActivityWords.h"
#include "BusNames.h"
#include "BusWords.h"
#include "Launcher.h"
#include "LauncherWords.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

namespace korvanel::test {

namespace {

// Long enough for any answer the service owes; the tests wait with deadlines of their own.
constexpr int CallTimeoutMs = 60000;

} // namespace

// The settings folder must exist before writeSettings opens a file in it, and the bus must run
// before anything connects to it.
void ServiceFixture::SetUp()
{
    ASSERT_TRUE(config_.isValid());
    ASSERT_TRUE(QDir(config_.path()).mkpath("korvanel"));
    writeSettings("[targets]\nalice=120,10\n");
    environment_.insert("XDG_CONFIG_HOME", config_.path());
    const std::optional<std::string> notStarted = bus_.start();
    ASSERT_EQ(notStarted, std::nullopt);
    serviceBus_ = bus_.connect("service");
    caller_ = bus_.connect("caller");
    other_ = bus_.connect("other");
    ASSERT_TRUE(serviceBus_.isConnected() && caller_.isConnected() && other_.isConnected());
}

// Either pointer may be null here, as when a test never called serve.
void ServiceFixture::TearDown()
{
    // The service answers a running call before the host lets the launcher go.
    if (service_)
        service_->end();
    // This callback reaches through service_, so it is cleared before service_ is destroyed.
    if (host_)
        host_->onShownChanged = {};
    // The Front's callbacks use host_, so the service goes before the host.
    service_.reset();
    host_.reset();
    problems_.expectNoneLeft();
}

// Replaces the whole file. It is closed on return, so a reader then finds the full content.
void ServiceFixture::writeSettings(const QByteArray &content)
{
    QFile file(config_.path() + "/korvanel/korvanel.conf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Call once SetUp has connected the bus. With `plugged` false it returns as soon as the service is
// on the bus, with no launcher and `port` ignored.
void ServiceFixture::serve(bool plugged, const std::string &port)
{
    if (plugged)
        hid_.plug(LauncherInstance, LauncherVendorId, LauncherProductId, 8, 8);
    if (plugged && !port.empty())
        hid_.setPort(LauncherInstance, port);
    host_ = std::make_unique<ChainHost>([this] { return hid_.share(); });
    host_->onProblem = problems_.handler();
    ActionService::Front front;
    front.start = [this](const ActionSetup &setup, std::function<void(const ChainEnd &)> done) {
        host_->start(setup.actions, setup.settings, std::move(done), setup.given);
    };
    front.stop = [this](StoppedBy by) { host_->stop(by); };
    front.busy = [this] { return host_->running(); };
    // Empty while the host has no stage to tell of.
    front.activity = [this] {
        return host_->stage() ? activityText(host_->given(), *host_->stage()) : std::string();
    };
    front.launcher = [this] { return shownLightWords(host_->shown()).name; };
    front.position = [this] { return host_->position(); };
    front.launchers = [this] { return host_->launchers(); };
    front.lend = [this](StoppedBy by) { return host_->lend(by); };
    front.takeBack = [this] { host_->takeBack(); };
    front.say = [this](const std::string &line) { said_.push_back(line); };
    service_ = std::make_unique<ActionService>(std::move(front), environment_);
    // Set only now, because it needs service_ to exist; changes before this point are not counted
    // in hostChanges_.
    host_->onShownChanged = [this] {
        ++hostChanges_;
        service_->shownChanged();
    };
    ASSERT_EQ(service_->serve(serviceBus_), std::nullopt);
    if (!plugged)
        return;
    ASSERT_TRUE(waitFor([this] { return host_->shown().kind == ShownLauncher::Kind::Launcher; }));
    // Reporting, so that a chain starts at once rather than after the first report's wait.
    report(0, 0);
}

// Eight bytes, the report size the launcher was plugged with; only the first two carry stops, and
// 0, 0 means none is reached.
void ServiceFixture::report(std::uint8_t stopByte0, std::uint8_t stopByte1)
{
    hid_.feed(LauncherInstance, {stopByte0, stopByte1, 0, 0, 0, 0, 0, 0});
}

void ServiceFixture::reportTheCorner()
{
    report(StopByte0Down, StopByte1Left);
}

// Returns without waiting, since the service that must answer lives in this same process; answered
// does the waiting.
QDBusPendingCall ServiceFixture::call(const QDBusConnection &from, const QString &method,
                                      const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(BusName, BusPath, BusInterface, method);
    message.setArguments(arguments);
    return from.asyncCall(message, CallTimeoutMs);
}

// Homing must not already be the last command written, or the wait passes at once. The returned
// call stays pending until the homing ends or is stopped.
QDBusPendingCall ServiceFixture::startHoming(const QDBusConnection &from)
{
    QDBusPendingCall homing = call(from, "Home");
    EXPECT_TRUE(waitFor([this] { return lastCommand() == Homing; }))
        << "homing never drove the launcher";
    EXPECT_FALSE(homing.isFinished());
    return homing;
}

bool ServiceFixture::answered(const QDBusPendingCall &pending, std::chrono::milliseconds limit)
{
    return waitFor([&pending] { return pending.isFinished(); }, limit);
}

void ServiceFixture::expectDone(const QDBusPendingCall &pending)
{
    ASSERT_TRUE(answered(pending));
    const QDBusMessage reply = pending.reply();
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << reply.errorName().toStdString() << ": " << reply.errorMessage().toStdString();
}

// `error` is the short name, without BusErrorPrefix; `line` is the full line, which sentenceOfLine
// turns into the form sent over the bus.
void ServiceFixture::expectRefused(const QDBusPendingCall &pending, const std::string &error,
                                   const std::string &line, std::chrono::milliseconds limit)
{
    ASSERT_TRUE(answered(pending, limit)) << "no answer, expected " << error;
    const QDBusMessage reply = pending.reply();
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName().toStdString(), std::string(BusErrorPrefix) + error);
    EXPECT_EQ(reply.errorMessage().toStdString(), sentenceOfLine(line));
}

// Writes that failed or are shorter than two bytes are skipped. The command is the second byte: a
// write of {0, 2, 0} yields 2.
std::vector<Command> ServiceFixture::commands() const
{
    std::vector<Command> out;
    for (const auto &write : hid_.writes()) {
        if (write.error == 0 && write.bytes.size() >= 2)
            out.push_back(write.bytes[1]);
    }
    return out;
}

// Empty before the first successful write, which compares unequal to any command.
std::optional<Command> ServiceFixture::lastCommand() const
{
    const std::vector<Command> all = commands();
    return all.empty() ? std::nullopt : std::optional<Command>(all.back());
}

Properties ServiceFixture::getAll(const QDBusConnection &from)
{
    Properties properties;
    QDBusMessage message = QDBusMessage::createMethodCall(
        BusName, BusPath, "org.freedesktop.DBus.Properties", "GetAll");
    message << QString::fromLatin1(BusInterface);
    const QDBusPendingCall pending = from.asyncCall(message, CallTimeoutMs);
    EXPECT_TRUE(answered(pending));
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
        ADD_FAILURE() << "GetAll: " << reply.errorMessage().toStdString();
        return properties;
    }
    // Walked by hand: each value's signature as it came over the bus, not as Qt would convert.
    const auto map = reply.arguments().front().value<QDBusArgument>();
    // `map` is const so that the reading overloads of these calls are chosen; each entry gives its
    // key first, then its value.
    map.beginMap();
    while (!map.atEnd()) {
        QString name;
        QDBusVariant value;
        map.beginMapEntry();
        map >> name >> value;
        map.endMapEntry();
        const QVariant variant = value.variant();
        // Qt turns simple types into their own C++ types, so a string's signature is looked up as
        // "s". A structured value such as a(ss) stays a QDBusArgument, which knows its own
        // signature.
        properties.signatures[name] =
            variant.metaType() == QMetaType::fromType<QDBusArgument>()
                ? variant.value<QDBusArgument>().currentSignature()
                : QString::fromLatin1(QDBusMetaType::typeToSignature(variant.metaType()));
        properties.values[name] = variant;
    }
    map.endMap();
    return properties;
}

} // namespace korvanel::test
