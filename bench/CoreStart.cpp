// The least a Qt program costs to start and end: a QCoreApplication, at once. The reference
// for what a command that hands its chain over can take at best (bench/guest/bus.py).
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
