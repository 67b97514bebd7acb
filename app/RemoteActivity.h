#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <string>

namespace korvanel {

// How long after a chain's call has gone out its Activity is first shown: a call refused at
// once as Busy is answered by then, and never shows another caller's.
inline constexpr int RemoteActivityDelayMs = 250;

// The status line of a chain handed to the korvanel on the session bus: its Activity, on this
// command's standard error as the chain's own would be. It is asked once, then followed as
// the owner announces it (PropertiesChanged), from that owner alone. Nothing is shown when
// standard error keeps no status line.
class RemoteActivity : public QObject {
    Q_OBJECT

  public:
    // `owner` is the unique name of the korvanel the chain is handed to.
    RemoteActivity(QDBusConnection bus, QString owner, QObject *parent = nullptr);

    // The chain's call has gone out: its Activity is shown RemoteActivityDelayMs on.
    void start();
    // The call has been answered, or the command is told to end: the status line is erased
    // and an answer still on its way is not shown.
    void stop();

  private slots:
    // The bus's PropertiesChanged, which QDBusConnection delivers by the slot's signature.
    void changed(const QString &interface, const QVariantMap &properties,
                 const QStringList &invalidated);

  private:
    void ask();
    void show(const std::string &activity);

    QDBusConnection bus_;
    QString owner_;
    bool following_ = false;  // subscribed to the owner's announcements
    bool showing_ = false;    // the running call's Activity is shown
    unsigned generation_ = 0; // a reply or delay of an earlier start() is not taken
    std::string shown_;
};

} // namespace korvanel
