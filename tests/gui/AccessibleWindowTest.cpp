// What a screen reader and a user pointing at the window learn from it, and that saying it
// changed nothing on screen. Runs on a real X server: the pixels are the screen's.
#include "FakeHidOs.h"
#include "ProblemLog.h"
#include "Shape.h"
#include "Unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace korvanel {
namespace {

QString accessible(QWidget *widget, QAccessible::Text what)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(what) : QString();
}

TEST(AccessibleWindow, EveryIndicatorAndTheLightSayWhatTheyAre)
{
    test::FakeHidOs hid;
    test::ProblemLog problems;
    TwPindle window({}, hid.share());
    window.onProblem = problems.handler();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Row {
        const char *shape;
        const char *name;
        const char *key; // in the description and the tooltip
    };
    for (const Row &row :
         {Row{"shpUp", "Up", "Up arrow"}, Row{"shpDown", "Down", "Down arrow"},
          Row{"shpLeft", "Left", "Left arrow"}, Row{"shpRight", "Right", "Right arrow"},
          Row{"shpFire", "Fire", "Space"}}) {
        auto *shape = window.findChild<Shape *>(row.shape);
        ASSERT_NE(shape, nullptr) << row.shape;
        EXPECT_EQ(accessible(shape, QAccessible::Name), row.name) << row.shape;
        EXPECT_TRUE(accessible(shape, QAccessible::Description).contains(row.key))
            << row.shape << ": " << accessible(shape, QAccessible::Description).toStdString();
        EXPECT_TRUE(shape->toolTip().contains(row.key)) << row.shape;
    }
    auto *light = window.findChild<Shape *>("shpHere");
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(accessible(light, QAccessible::Name).startsWith("Launcher"))
        << accessible(light, QAccessible::Name).toStdString();
    EXPECT_FALSE(accessible(light, QAccessible::Description).isEmpty());
    EXPECT_EQ(accessible(light, QAccessible::Description), light->toolTip());
    problems.expectNoneLeft();
}

// The committed screenshot shows `korvanel 3000 slow up` with no launcher: the same state
// here must give the same pixels, every one of them.
TEST(AccessibleWindow, PixelsAreThoseOfTheCommittedScreenshot)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test needs a real X server";
    const QImage expected = QImage(KORVANEL_WINDOW_PNG).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << KORVANEL_WINDOW_PNG;

    test::FakeHidOs hid;
    test::ProblemLog problems;
    TwPindle window(ScriptedRun{std::chrono::milliseconds(3000), {Selector::Slow, Selector::Up}},
                    hid.share());
    window.onProblem = problems.handler();
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.Timer1Timer();

    // Colours only: the file's colour space and the screen's are not what is compared.
    const auto differingPixels = [&expected](const QImage &shot) {
        std::vector<QPoint> differing;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                if (shot.pixel(x, y) != expected.pixel(x, y))
                    differing.emplace_back(x, y);
            }
        }
        return differing;
    };
    QImage shot;
    const auto same = [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        shot = screen
                   ->grabWindow(0, window.geometry().x(), window.geometry().y(), window.width(),
                                window.height())
                   .toImage()
                   .convertToFormat(QImage::Format_RGB32);
        return shot.size() == expected.size() && differingPixels(shot).empty();
    };
    // The screen catches up with the widgets at the next paint; poll with a deadline.
    EXPECT_TRUE(QTest::qWaitFor(same, 5000));
    ASSERT_EQ(shot.size(), expected.size());
    const std::vector<QPoint> differing = differingPixels(shot);
    EXPECT_TRUE(differing.empty()) << differing.size() << " pixels differ, the first at "
                                   << differing.front().x() << "," << differing.front().y();
    problems.expectNoneLeft();
}

} // namespace
} // namespace korvanel
