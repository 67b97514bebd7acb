#pragma once

#include "PlatformVerdict.h"

#include <QString>

#include <memory>
#include <string>

class QApplication;

namespace korvanel {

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
