#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest with a QApplication. Offscreen unless the test names a platform (the tests
// that read real pixels or real key repeat ask for xcb under Xvfb), so listing the tests at
// build time needs no display.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
