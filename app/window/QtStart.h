#pragma once

#include <QString>

#include <functional>
#include <memory>

class QApplication;

namespace korvanel {

// The QApplication, and what was written to standard error while it was made.
struct QtStart {
    std::unique_ptr<QApplication> app;
    QString printed;
};

// Makes the QApplication on the platforms QT_QPA_PLATFORM names, with standard error captured
// meanwhile. Qt ends the process when no platform at all could start; instead, `onNoPlatform`
// gets what was printed, says what it has to, and gives the status the process then ends with.
// `argc` and `argv` must outlive the application.
QtStart startQt(int &argc, char **argv, const std::function<int(const QString &)> &onNoPlatform);

} // namespace korvanel
