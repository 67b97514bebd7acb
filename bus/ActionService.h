#pragma once

#include "ActionSetup.h"
#include "CallCheck.h"
#include "ChainEnd.h"
#include "ChoiceRule.h"
#include "PluggedLaunchers.h"
#include "ServedPosition.h"
#include "ServedSettings.h"
#include "SettingsCache.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>

class QDBusConnectionInterface;
class QDBusServiceWatcher;
class QTimer;

namespace korvanel {

// korvanel's object on the session bus. Each call is checked as the command line checks its
// arguments before anything else is looked at; then one action runs at a time, whoever asks,
// and its call is answered when it has ended. The caller holds the launcher only while it is
// on the bus: when its connection goes, the launcher stops and the next caller is served; when
// the bus itself goes, the launcher stops and nothing is served any more. The front (the
// window, or a program without one) carries the actions out.
class ActionService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(bool Busy READ busy)
    Q_PROPERTY(QString Launcher READ launcher)
    Q_PROPERTY(QString Port READ port)
    Q_PROPERTY(korvanel::ServedPosition Position READ position)
    Q_PROPERTY(bool Calibrated READ calibrated)
    Q_PROPERTY(QString Activity READ activity)
    Q_PROPERTY(korvanel::ServedSettings Settings READ settings)

  public:
    struct Front {
        // Carries out the chain of the setup; the callback hears once how it ended, with the
        // launcher stopped. It may be called before start returns.
        std::function<void(const ActionSetup &, std::function<void(const ChainEnd &)>)> start;
        // A stop goes out now, and a running chain ends, stopped by the given one.
        std::function<void(StoppedBy)> stop;
        // The caller of the running chain is paused (Ctrl+Z), or goes on again.
        std::function<void(bool)> hold;
        // An action runs, whoever asked for it: a key's at the window counts.
        std::function<bool()> busy;
        // What the running action is doing (ActivityWords), empty when none runs.
        std::function<std::string()> activity;
        // The status light's short words for the launcher, and where it points.
        std::function<std::string()> launcher;
        std::function<std::optional<Position>()> position;
        // The launchers there are, and the one kept to when the program was given a choice.
        std::function<std::vector<PluggedLauncher>()> launchers;
        std::optional<hid::DeviceMatch> only;
        // How a call that names no launcher among several is refused; the command line's words
        // when none is given.
        ChoiceNeededWords choiceNeeded;
        // The bus went away, after the running call's chain was stopped: nothing is served
        // from then on.
        std::function<void()> busGone;
        // Lends the launcher (korvanel --service; a window lends nothing): a running chain
        // ends, stopped by the given one, and every launcher is stopped and let go; false
        // when a stop never went out. takeBack claims them anew.
        std::function<bool(StoppedBy)> lend;
        std::function<void()> takeBack;
        // The window's: the service whose name it took lends its launcher only now, once the
        // timed run it was lent to is over; the launchers are looked at anew.
        std::function<void()> launcherLent;
        // The service the name came from (its process) would not lend its launcher.
        std::function<void(int)> launcherKept;
        // A line for whoever runs the service to read: standard error.
        std::function<void(const std::string &)> say;
    };

    ActionService(Front front, QProcessEnvironment environment, QObject *parent = nullptr);
    ~ActionService() override;

    // Serves on `connection`: the object, then the name. The line that says why not, if it
    // cannot. A window takes the name from a korvanel --service that holds it, and its
    // launcher with it, before it returns: the window's first look at the launchers finds
    // them free.
    std::optional<std::string> serve(QDBusConnection connection);
    // What the front shows may have changed: the properties that did are announced.
    void shownChanged();
    // The program ends: a running action is stopped and its caller told so, and the name is
    // let go of. Nothing is served from then on.
    void end();
    // The name is let go of, and a call to it from now on finds another korvanel or starts
    // one; the object is still served. Once this returns, every call the bus sent here by the
    // name has come, and is taken as the event loop gets to it.
    void letGoOfName();
    // A call was taken and its reply has not gone out yet.
    bool answering() const { return pending_.has_value(); }

    // The launcher is lent to another korvanel: from the moment it is let go until it is
    // taken back (lentChanged says when). Nothing runs here meanwhile; calls are Busy.
    bool lent() const { return lent_; }

    bool busy() const;
    // The light's words, with the port served when there is one.
    QString launcher() const;
    // The port of the launcher a call that names none drives here; empty when none is.
    QString port() const;
    ServedPosition position() const;
    bool calibrated() const;
    QString activity() const;
    ServedSettings settings() const;

  public slots:
    // The interface, as the generated adaptor passes it on.
    void Home();
    void Calibrate();
    void Aim(const QString &name);
    void AimAt(double pan, double tilt);
    void Fire(uint shots);
    // Replies, once the chain has come to its end, with how many actions it carried out.
    uint Run(const QStringList &actions);
    void Stop();
    // Replies once the launcher is let go for the caller, or refuses (loanAnswer).
    void Lend();

  signals:
    void lentChanged(bool lent);

  private slots:
    // The connection to the bus is lost: with no bus there is no caller.
    void busLost();

  private:
    std::vector<PluggedLauncher> pluggedNow() const;
    // The launcher a call drives among those plugged in now, `asked` as its --device.
    std::variant<LauncherPick, CallRefusal> pickFor(const std::optional<std::string> &asked) const;
    void take(const ActionCall &call);
    void ended(const ActionSetup &setup, const ChainEnd &end);
    void callerGone(const QString &caller);
    void askAboutCaller(const QString &caller);
    // Each tick while an action runs: a caller that is paused holds the launcher still.
    void watchCaller();
    void replyError(const QDBusMessage &to, BusError error, const std::string &line);
    void announce(const QVariantMap &changed);
    // The lender's side (ServiceLoan.cpp): its name and its borrower followed on the bus, and
    // the launcher taken back when takesBack() says.
    std::optional<std::string> claimName(QDBusConnectionInterface *bus);
    void followLoan();
    void askForLauncher(const QString &owner);
    // The light is told which process kept the launcher, `owner` on the bus.
    void keptFrom(const QString &owner);
    void loanChanged(const QString &name, const QString &newOwner);
    void lookAtLoan();

    Front front_;
    QProcessEnvironment environment_;
    mutable SettingsCache settings_;
    std::optional<QDBusConnection> connection_;
    std::optional<QDBusMessage> pending_; // the call whose action runs
    QDBusServiceWatcher *watcher_ = nullptr;
    QTimer *callerTick_ = nullptr;
    unsigned callerPid_ = 0; // of the running action's caller; 0 when the bus does not say
    bool callerPaused_ = false;
    bool callerUnknownSaid_ = false; // the bus once would not say who called
    bool nameLetGo_ = false;
    // What was last announced, by property.
    QVariantMap announced_;
    // The loan of the launcher: to whom (a unique name) and its process, whether it is still
    // on the bus, and who owns korvanel's name now.
    bool lent_ = false;
    QString borrower_;
    unsigned borrowerPid_ = 0;
    bool borrowerThere_ = false;
    QString nameOwner_;
    QDBusServiceWatcher *loanWatcher_ = nullptr;
    std::vector<PluggedLauncher> lentLaunchers_; // as they were when the launcher was lent
};

} // namespace korvanel
