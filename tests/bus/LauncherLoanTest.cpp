// korvanel --service lends its launcher to the desk: to a window that takes its name, which
// wins over an action running there, and to a timed run, which waits its turn; it takes the
// launcher back once the borrower has left the bus.
#include "Borrowing.h"
#include "BusNames.h"
#include "BusWords.h"
#include "Launcher.h"
#include "LinuxLockHolder.h"
#include "ServiceFixture.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>

#include <unistd.h>

namespace korvanel {
namespace {

using test::LauncherInstance;
using test::Promptly;

std::string portOf(const QVariant &settings)
{
    ServedSettings served;
    settings.value<QDBusArgument>() >> served;
    return served.port.toStdString();
}

class LauncherLoanTest : public test::ServiceFixture {
  protected:
    // Lend, from `from`, to the service wherever korvanel's name now is.
    QDBusPendingCall lend(const QDBusConnection &from) const
    {
        return from.asyncCall(lendCall(serviceBus_.baseService()), 60000);
    }
    // A call straight to the service, which may no longer own korvanel's name.
    QDBusPendingCall toService(const QDBusConnection &from, const QString &method) const
    {
        return from.asyncCall(QDBusMessage::createMethodCall(serviceBus_.baseService(), BusPath,
                                                             BusInterface, method),
                              60000);
    }
    // `from` takes korvanel's name as the window does.
    static void takeTheName(const QDBusConnection &from)
    {
        const auto taken = from.interface()->registerService(
            BusName, QDBusConnectionInterface::ReplaceExistingService,
            QDBusConnectionInterface::DontAllowReplacement);
        ASSERT_TRUE(taken.isValid());
        ASSERT_EQ(taken.value(), QDBusConnectionInterface::ServiceRegistered);
    }
    QString owner() const { return other_.interface()->serviceOwner(BusName).value(); }
    // The service has the launcher again and serves it under korvanel's name.
    bool servesAgain() const
    {
        return !service_->lent() && !host_->lent() && owner() == serviceBus_.baseService() &&
               host_->shown().kind == ShownLauncher::Kind::Launcher &&
               host_->shown().state.drivability == Drivability::Drivable;
    }
    // ... and the launcher got a stop before anything else, as a borrower killed with SIGKILL
    // would have left it moving.
    void expectServedAgain()
    {
        const std::size_t before = commands().size();
        ASSERT_TRUE(test::waitFor([this] { return servesAgain(); }, Promptly));
        ASSERT_TRUE(test::waitFor([&] { return commands().size() > before; }, Promptly));
        EXPECT_EQ(commands()[before], CmdStop);
        report(0, 0);
        const QDBusPendingCall homing = startHoming(caller_);
        reportTheCorner();
        expectDone(homing);
    }
    void expectLetGo()
    {
        EXPECT_TRUE(service_->lent());
        EXPECT_TRUE(host_->lent());
        EXPECT_EQ(hid_.openHandles(LauncherInstance), 0) << "the service keeps the launcher open";
        // Stopped, if it ever moved.
        EXPECT_EQ(lastCommand().value_or(CmdStop), CmdStop);
    }
};

TEST_F(LauncherLoanTest, TheWindowTakesTheNameAndTheLauncherAndTheServiceGetsBothBack)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    ASSERT_GT(hid_.openHandles(LauncherInstance), 0);
    QString gone;
    {
        QDBusConnection window = bus_.connect("window");
        gone = window.name();
        ASSERT_NO_FATAL_FAILURE(takeTheName(window));
        expectDone(lend(window));
        expectLetGo();
        EXPECT_EQ(owner(), window.baseService());
        // Called by its own name meanwhile, the service drives nothing: it is busy.
        expectRefused(toService(caller_, "Home"), "Busy", busyText());
        // The window gives the name up: until it has left the bus it may still hold the launcher.
        window.interface()->unregisterService(BusName);
        ASSERT_TRUE(test::waitFor([this] { return owner() == serviceBus_.baseService(); }));
        EXPECT_TRUE(service_->lent());
        expectRefused(call(caller_, "Home"), "Busy", busyText());
    }
    bus_.drop(gone);
    expectServedAgain();
}

TEST_F(LauncherLoanTest, AnActionRunningAtTheServiceIsStoppedForTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    const QDBusPendingCall homing = startHoming(caller_);
    QString gone;
    {
        QDBusConnection window = bus_.connect("window");
        gone = window.name();
        ASSERT_NO_FATAL_FAILURE(takeTheName(window));
        const QDBusPendingCall lent = lend(window);
        expectRefused(homing, "Stopped", stoppedAtDeskText(), Promptly);
        expectDone(lent);
        expectLetGo();
        // The stop went out once and nothing after it.
        const std::vector<Command> sent = commands();
        const auto firstStop = std::find(sent.begin(), sent.end(), CmdStop);
        ASSERT_NE(firstStop, sent.end());
        EXPECT_TRUE(std::all_of(firstStop, sent.end(), [](Command c) { return c == CmdStop; }));
    }
    bus_.drop(gone);
    expectServedAgain();
}

TEST_F(LauncherLoanTest, ATimedRunWaitsForTheRunningActionAndHasTheLauncherUntilItLeaves)
{
    writeSettings("[targets]\nalice=120,10\n[travel usb-1-2]\nright_ms=6300\nleft_ms=6100\n"
                  "up_ms=1200\ndown_ms=1000\n");
    ASSERT_NO_FATAL_FAILURE(serve(true, "usb-1-2"));
    const test::Properties served = getAll(other_);
    ASSERT_TRUE(served.values.at("Calibrated").toBool());
    const QDBusPendingCall homing = startHoming(caller_);
    QString gone;
    {
        QDBusConnection timed = bus_.connect("timed");
        gone = timed.name();
        expectRefused(lend(timed), "Busy", busyText());
        EXPECT_FALSE(homing.isFinished()) << "the caller's action was not to be disturbed";
        EXPECT_EQ(lastCommand(), std::optional<Command>(test::Homing));
        reportTheCorner();
        expectDone(homing);

        expectDone(lend(timed));
        expectLetGo();
        EXPECT_EQ(owner(), serviceBus_.baseService()) << "a timed run serves nobody";
        expectRefused(call(other_, "Home"), "Busy", busyText());
        const unsigned pid = static_cast<unsigned>(::getpid());
        const std::string lent = lentToText(pid, hid::processName(static_cast<int>(pid)));
        EXPECT_TRUE(test::waitFor([&] {
            return getAll(other_).values["Launcher"].toString().toStdString() == lent;
        })) << lent;
        // A chain handed over meanwhile waits its turn: it goes by the same settings as before.
        test::Properties whileLent = getAll(other_);
        EXPECT_TRUE(whileLent.values["Busy"].toBool());
        EXPECT_TRUE(whileLent.values["Calibrated"].toBool());
        EXPECT_EQ(portOf(whileLent.values["Settings"]), portOf(served.values.at("Settings")));
        EXPECT_EQ(portOf(whileLent.values["Settings"]), "usb-1-2");
        // One borrower at a time: the next waits its turn.
        expectRefused(lend(other_), "Busy", busyText());
    }
    bus_.drop(gone);
    expectServedAgain();
}

// A window started while a timed run has the launcher takes the name, and the launcher once the
// run is over; a timed run then finds it the window's.
TEST_F(LauncherLoanTest, AWindowWaitsForATimedRunsTurnToEnd)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    QString timedGone;
    QString windowGone;
    {
        QDBusConnection timed = bus_.connect("timed");
        timedGone = timed.name();
        expectDone(lend(timed));
    }
    {
        QDBusConnection window = bus_.connect("window");
        windowGone = window.name();
        ASSERT_NO_FATAL_FAILURE(takeTheName(window));
        expectRefused(lend(window), "Busy", busyText());
        bus_.drop(timedGone);
        // Not taken back: the name is the window's.
        test::waitFor([] { return false; }, std::chrono::milliseconds(300));
        EXPECT_TRUE(service_->lent());
        EXPECT_EQ(hid_.openHandles(LauncherInstance), 0);
        expectRefused(lend(caller_), "CannotDrive", windowLendsNothingText());
        expectDone(lend(window));
        expectLetGo();
    }
    bus_.drop(windowGone);
    expectServedAgain();
}

// The borrower leaves the bus a moment before its process lets the launcher go: the service
// looks again, and says nothing of a launcher in use that it then drives.
TEST_F(LauncherLoanTest, ALauncherStillHeldByTheBorrowerIsLookedAtAgain)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    QString gone;
    {
        QDBusConnection timed = bus_.connect("timed");
        gone = timed.name();
        expectDone(lend(timed));
    }
    hid_.holdElsewhere(LauncherInstance, 4242, true, "korvanel");
    bus_.drop(gone);
    ASSERT_TRUE(test::waitFor([this] { return !service_->lent(); }));
    EXPECT_FALSE(servesAgain());
    test::waitFor([] { return false; }, std::chrono::milliseconds(300));
    hid_.holdElsewhere(LauncherInstance, 4242, false);
    expectServedAgain();
}

TEST_F(LauncherLoanTest, ALauncherHeldForLongerIsToldInUse)
{
    ASSERT_NO_FATAL_FAILURE(serve());
    QString gone;
    {
        QDBusConnection timed = bus_.connect("timed");
        gone = timed.name();
        expectDone(lend(timed));
    }
    hid_.holdElsewhere(LauncherInstance, 4242, true, "korvanel");
    bus_.drop(gone);
    ASSERT_TRUE(test::waitFor([this] { return !service_->lent(); }));
    ASSERT_TRUE(test::waitFor([this] { return !problems_.empty(); }, TakeBackPatience + Promptly));
    EXPECT_EQ(problems_.expectProblem(hid::HidProblem::Kind::InUse).holderPid, 4242);
    EXPECT_TRUE(problems_.empty()) << "told more than once";
}

// A window's object lends the launcher at the desk to nobody.
TEST_F(LauncherLoanTest, TheWindowLendsNothing)
{
    ActionService::Front window;
    window.busy = [] { return false; };
    ActionService served(std::move(window), environment_);
    ASSERT_EQ(served.serve(serviceBus_), std::nullopt);
    expectRefused(lend(caller_), "CannotDrive", windowLendsNothingText());
    served.end();
}

} // namespace
} // namespace korvanel
