#include "FakeHidOs.h"
#include "ProblemLog.h"
#include "Shape.h"
#include "Unit1.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using korvanel::ScriptedRun;
using korvanel::Selector;
using korvanel::Shape;
using korvanel::TwPindle;

const QColor red(255, 0, 0);
const QColor white(255, 255, 255);

class WindowTest : public testing::Test {
  protected:
    // A problem the test did not take with problems.expectProblem() fails it; the window goes
    // first, so whatever it tells on its way out is heard too.
    void TearDown() override
    {
        window.reset();
        problems.expectNoneLeft();
    }

    void make(std::optional<ScriptedRun> run = std::nullopt)
    {
        window = std::make_unique<TwPindle>(std::move(run), hid.share());
        window->onProblem = problems.handler();
        window->show();
    }
    Shape *shape(const char *name) { return window->findChild<Shape *>(name); }

    // Indicator colours as one string, Up Left Fire Right Down; R for red, W for white.
    std::string lights()
    {
        std::string s;
        for (const char *name : {"shpUp", "shpLeft", "shpFire", "shpRight", "shpDown"}) {
            const QColor c = shape(name)->brushColor();
            s += c == red ? 'R' : c == white ? 'W' : '?';
        }
        return s;
    }
    void key(Qt::Key k, bool down, bool autoRepeat = false)
    {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier, QString(),
                    autoRepeat);
        QApplication::sendEvent(window.get(), &e);
    }

    korvanel::test::FakeHidOs hid;
    korvanel::test::ProblemLog problems; // outlives the window it listens to
    std::unique_ptr<TwPindle> window;
};

TEST_F(WindowTest, LayoutMatchesTheForm)
{
    make();
    EXPECT_EQ(window->size(), QSize(214, 215));
    EXPECT_EQ(window->minimumSize(), QSize(214, 215));
    EXPECT_EQ(window->maximumSize(), QSize(214, 215));
    EXPECT_EQ(window->windowTitle(), "korvanel");
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint));
    struct Row {
        const char *name;
        QRect geometry;
        bool circle;
    };
    for (const Row &row :
         {Row{"shpUp", {76, 8, 65, 65}, false}, Row{"shpLeft", {8, 76, 65, 65}, false},
          Row{"shpFire", {76, 76, 65, 65}, false}, Row{"shpRight", {144, 76, 65, 65}, false},
          Row{"shpDown", {76, 144, 65, 65}, false}, Row{"shpHere", {8, 8, 21, 21}, true}}) {
        Shape *s = shape(row.name);
        ASSERT_NE(s, nullptr) << row.name;
        EXPECT_EQ(s->geometry(), row.geometry) << row.name;
        EXPECT_EQ(s->circle(), row.circle) << row.name;
        EXPECT_EQ(s->focusPolicy(), Qt::NoFocus) << row.name;
        EXPECT_FALSE(s->toolTip().isEmpty()) << row.name << ": pointing at it says what it is";
    }
    EXPECT_EQ(lights(), "WWWWW");
    EXPECT_EQ(shape("shpHere")->brushColor(), red);
}

TEST_F(WindowTest, TickPaintsEachBitOnItsOwnIndicator)
{
    make();
    struct Row {
        korvanel::Command c;
        const char *lights; // Up Left Fire Right Down
    };
    for (const Row &row :
         {Row{0x1F, "RRRRR"}, Row{0x00, "WWWWW"}, Row{0x01, "RWWWW"}, Row{0x02, "WWWWR"},
          Row{0x04, "WRWWW"}, Row{0x08, "WWWRW"}, Row{0x10, "WWRWW"}}) {
        window->Requested = row.c;
        window->Timer1Timer();
        EXPECT_EQ(lights(), row.lights) << int(row.c);
    }
}

TEST_F(WindowTest, KeysLightIndicatorsAtTheNextTick)
{
    make();
    key(Qt::Key_Up, true);
    key(Qt::Key_Space, true);
    EXPECT_EQ(lights(), "WWWWW") << "nothing is painted before the tick";
    window->Timer1Timer();
    EXPECT_EQ(lights(), "RWRWW");
    key(Qt::Key_Up, false);
    key(Qt::Key_Space, false);
    window->Timer1Timer();
    EXPECT_EQ(lights(), "WWWWW");
}

TEST_F(WindowTest, SlowModeLightsThreeAndCtrlReleasedFirstClearsOnlySlow)
{
    make();
    key(Qt::Key_Control, true);
    key(Qt::Key_Left, true);
    window->Timer1Timer();
    EXPECT_EQ(lights(), "RRWWR") << "slow Left is Left with Up and Down";
    key(Qt::Key_Control, false);
    window->Timer1Timer();
    EXPECT_EQ(lights(), "WRWWW");
    EXPECT_EQ(window->Requested, 0x04);
}

TEST_F(WindowTest, ModifiersAndOtherKeysAreIgnored)
{
    make();
    QTest::keyPress(window.get(), Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyPress(window.get(), Qt::Key_Space, Qt::AltModifier);
    for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Alt, Qt::Key_F4, Qt::Key_A, Qt::Key_Return})
        key(k, true);
    EXPECT_EQ(window->Requested, 0x11);
    EXPECT_FALSE(window->SlowMode);
}

TEST_F(WindowTest, AutoRepeatNeverLooksLikeARelease)
{
    make();
    key(Qt::Key_Up, true);
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_Up, false, true);
        key(Qt::Key_Up, true, true);
        window->Timer1Timer();
        EXPECT_EQ(window->Requested, 0x01);
        EXPECT_EQ(window->LastSent, 0x01);
    }
    key(Qt::Key_Up, false);
    EXPECT_EQ(window->Requested, 0x00);
}

TEST_F(WindowTest, LosingTheKeyboardReleasesEverythingInAnInteractiveRun)
{
    make();
    key(Qt::Key_Control, true);
    key(Qt::Key_Right, true);
    key(Qt::Key_Space, true);
    window->Timer1Timer();
    EXPECT_EQ(lights(), "RWRRR");
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_EQ(window->Requested, 0x00);
    EXPECT_FALSE(window->SlowMode);
    window->Timer1Timer();
    EXPECT_EQ(lights(), "WWWWW");
}

TEST_F(WindowTest, ScriptedRunIgnoresKeysAndKeepsItsControlsWhenDeactivated)
{
    make(ScriptedRun{std::chrono::milliseconds(60000), {Selector::Slow, Selector::Up}});
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Space, Qt::Key_Control}) {
        key(k, true);
        key(k, false);
    }
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    EXPECT_EQ(window->Requested, 0x01);
    EXPECT_TRUE(window->SlowMode);
    window->Timer1Timer();
    EXPECT_EQ(lights(), "RRWRW") << "slow Up is Up with Left and Right";
}

TEST_F(WindowTest, DeadlineEndsTheLoopWithoutClosingTheWindow)
{
    make(ScriptedRun{std::chrono::milliseconds(100), {Selector::Fire}});
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(window->isVisible()) << "the close handler must not run at the deadline";
    EXPECT_EQ(lights(), "WWRWW") << "indicators are left as the last tick showed them";
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoop)
{
    make();
    QTimer::singleShot(100, window.get(), [this] { window->close(); });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
