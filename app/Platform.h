#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QApplication;

namespace korvanel {

// What the run needs of a display.
enum class RunKind {
    Interactive,   // a window to see and keys to press
    Scripted,      // the window is shown where it can be, but nothing depends on it
    ArgumentError, // only the error box, and only where it can be seen
};

// Looks up an environment variable; empty when unset.
using EnvironmentLookup = std::function<QString(const char *name)>;

// The Qt platforms to try, in order and separated by ';', for what the environment asks:
// QT_QPA_PLATFORM when set, otherwise what Qt would pick from the session by itself. Empty
// when nothing names a display.
QString requestedPlatforms(const EnvironmentLookup &env);

// Why the requested platforms did not start, in one line, from what Qt and the display
// libraries printed while trying them.
QString startFailureReason(const QString &requested, const QString &printed);

// What a run does once Qt has started on `platformName`, having been asked for `requested`.
struct PlatformVerdict {
    bool goOn = true;     // run the window (or show the error box) on this platform
    bool onScreen = true; // the window can be seen and given keys
    QString line;         // the one stderr line to print, if any
    int exitStatus = 0;   // when not going on
};
PlatformVerdict judgePlatform(RunKind kind, const QString &requested, const QString &platformName,
                              const QString &printed);

// The Qt application for the whole run, started on a platform that cannot abort the process.
// Scripted runs fall back to the offscreen platform when the display cannot be used; an
// interactive run without a usable display ends at once with one stderr line saying how to run
// scripted instead. Qt's own chatter while it tries is folded into that line.
class Platform {
  public:
    Platform(RunKind kind, const char *programPath);
    ~Platform();
    Platform(const Platform &) = delete;
    Platform &operator=(const Platform &) = delete;

    // False when the run must end now with exitStatus(); its line has been printed.
    bool started() const { return app_ != nullptr; }
    int exitStatus() const { return exitStatus_; }
    // The window can be seen and given keys.
    bool onScreen() const { return onScreen_; }

  private:
    void start(RunKind kind, const QString &requested);

    // QApplication keeps references to these for its whole life.
    int argc_ = 1;
    std::string programPath_;
    char *argv_[2] = {nullptr, nullptr};

    std::unique_ptr<QApplication> app_;
    int exitStatus_ = 0;
    bool onScreen_ = false;
};

} // namespace korvanel
