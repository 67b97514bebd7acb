// A held key on a real X server: the server's auto-repeat must never reach the window as a
// release, whatever the machine's load, or the launcher would stutter.
#include "DetectableAutoRepeat.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "Unit1.h"
#include "WaitFor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using korvanel::TwPindle;

// Counts what reaches the window for one key.
class KeyCounter : public QObject {
  public:
    explicit KeyCounter(int key) : key_(key) {}
    int presses = 0;
    int releases = 0;

  protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent *>(e)->key() == key_)
                ++(e->type() == QEvent::KeyPress ? presses : releases);
        }
        return false;
    }

  private:
    int key_;
};

bool xdotool(const QStringList &args)
{
    return QProcess::execute("xdotool", args) == 0;
}

TEST(AutoRepeat, HeldArrowIsOnePressOneReleaseAndOneCommand)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test needs a real X server";
    korvanel::useDetectableAutoRepeat();
    korvanel::test::FakeHidOs hid;
    hid.plug("L", korvanel::LauncherVendorId, korvanel::LauncherProductId, 8, 8);
    korvanel::test::ProblemLog problems;
    TwPindle window({}, hid.share());
    window.onProblem = problems.handler();
    window.move(0, 0);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(korvanel::test::waitFor([&] { return window.isActiveWindow(); }));
    KeyCounter counter(Qt::Key_Up);
    window.installEventFilter(&counter);

    ASSERT_TRUE(xdotool({"mousemove", "100", "100"}));
    ASSERT_TRUE(xdotool({"keydown", "Up"}));
    // Hold long enough for the server to start repeating (its delay is well under 1.5 s).
    korvanel::test::waitFor([] { return false; }, std::chrono::milliseconds(1500));
    const int pressesWhileHeld = counter.presses;
    const int releasesWhileHeld = counter.releases;
    ASSERT_TRUE(xdotool({"keyup", "Up"}));
    ASSERT_TRUE(korvanel::test::waitFor([&] { return counter.releases > releasesWhileHeld; }));
    korvanel::test::waitFor([] { return false; }, std::chrono::milliseconds(200));

    EXPECT_GT(pressesWhileHeld, 1) << "the server did not repeat the key; the test proves nothing";
    EXPECT_EQ(releasesWhileHeld, 0) << "a held key reached the window as released";
    std::vector<int> commands;
    for (const auto &w : hid.writes())
        commands.push_back(w.bytes.at(1));
    EXPECT_EQ(commands, (std::vector<int>{0x01, 0x00}));
    problems.expectNoneLeft();
}

} // namespace
