#pragma once

#include <QString>

namespace korvanel {

// Sends what is written to stderr into memory until finish(), so that Qt's and the display
// libraries' own lines about a display they could not reach can be folded into one.
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Puts stderr back; what was written to it meanwhile. Nothing more after the first call.
    QString finish();

  private:
    int file_ = -1;
    int saved_ = -1;
};

} // namespace korvanel
