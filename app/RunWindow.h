#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvanel::hid {
class HidOs;
}

namespace korvanel {

// Runs the program for accepted arguments on a running QApplication: the window, its
// launcher link over `hidOs`, and the signals that end it as a closed window ends. Returns
// the exit code once the event loop has ended.
int runWindow(const std::vector<std::string> &args, std::unique_ptr<hid::HidOs> hidOs);

} // namespace korvanel
