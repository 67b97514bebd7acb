#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest with a QApplication on the offscreen platform: the real window, no display.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
