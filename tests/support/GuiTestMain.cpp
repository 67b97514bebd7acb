#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest with a QApplication. Offscreen unless the test names a platform (the tests
// that read real pixels or real key repeat ask for xcb under Xvfb), so listing the tests at
// build time needs no display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A chain run here must not hand itself to a korvanel on this machine's session bus, nor
    // a window serve there: a test that wants a bus starts its own and names it.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("XDG_RUNTIME_DIR");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
