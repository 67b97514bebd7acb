// The reference program for the start-up and idle figures: the least a Qt Widgets program
// with korvanel's window does. It shows one window of the same fixed size, runs a precise
// 50 ms timer and quits at its first tick, or with --seconds N at the first tick after N s.
#include "Tick.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <string>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    long long lifeMs = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            lifeMs = static_cast<long long>(std::stod(argv[i + 1]) * 1000);
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("reference"));
    window.setFixedSize(214, 215); // the main window's fixed size (ui/Unit1.ui)
    window.show();

    QElapsedTimer alive;
    alive.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(korvanel::TickInterval);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (alive.elapsed() >= lifeMs)
            QCoreApplication::quit();
    });
    tick.start();
    return QApplication::exec();
}
