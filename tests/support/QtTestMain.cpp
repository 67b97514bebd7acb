#include <QCoreApplication>

#include <gtest/gtest.h>

// GoogleTest with a Qt event loop available to every test.
int main(int argc, char **argv)
{
    // A chain run here must not hand itself to a korvanel on this machine's session bus, nor
    // a window serve there: a test that wants a bus starts its own and names it.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
