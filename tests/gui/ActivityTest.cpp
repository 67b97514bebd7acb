// What a running action is doing, as the window tells it: a line of the light's tooltip (and
// its accessible description) while the action runs, and the terminal's words through
// onActivity; once it has ended the tooltip is what it was before, and the last word comes
// after the stop.
#include "EndStops.h"
#include "FakeHidOs.h"
#include "Launcher.h"
#include "ProblemLog.h"
#include "SettingsFile.h"
#include "Shape.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WrittenCommands.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korvanel {
namespace {

using test::waitFor;
using Writes = std::vector<std::string>;
using namespace std::chrono_literals;

// Slow enough for a tick or two to see every stage: 4 s each way.
const QByteArray Slow = "[span]\npan_degrees=300\ntilt_degrees=40\n"
                        "[travel]\nright_ms=4000\nleft_ms=4000\nup_ms=4000\ndown_ms=4000\n"
                        "[targets]\nzed=30,30\nalice=150,10\n";

struct Told {
    std::string activity;
    bool newStage;
    Writes writesBefore; // what the launcher had been sent by then
};

class ActivityTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/korvanel"));
        QFile out(dir.path() + "/korvanel/korvanel.conf");
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Slow);
        out.close();
        hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
        window = std::make_unique<TwPindle>(std::nullopt, hid.share());
        window->onProblem = problems.handler();
        window->onActivity = [this](const std::string &activity, bool newStage) {
            told.push_back({activity, newStage, writes()});
        };
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->Device != nullptr; }));
    }
    void TearDown() override
    {
        window.reset();
        problems.expectNoneLeft();
    }
    void useSettings()
    {
        const QString file = dir.path() + "/korvanel/korvanel.conf";
        window->setKnownPositions(std::get<KnownPositions>(readKnownPositions(file)), file);
    }
    void report(std::uint8_t stopByte0, std::uint8_t stopByte1)
    {
        const std::size_t read = hid.reportsRead("L");
        hid.feed("L", {stopByte0, stopByte1, 0, 0, 0, 0, 0, 0});
        ASSERT_TRUE(waitFor([&] { return hid.reportsRead("L") > read; }));
    }
    void tap(Qt::Key k)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, k, Qt::NoModifier);
            QApplication::sendEvent(window.get(), &e);
        }
    }
    Writes writes() const { return test::WrittenCommands(hid); }
    Shape *light() const { return window->findChild<Shape *>("shpHere"); }
    QString toolTip() const { return light()->toolTip(); }
    // The tooltip comes to have a line that starts with `start`, and the description says the
    // same.
    testing::AssertionResult shows(const std::string &start)
    {
        const QString line = QString::fromStdString(start);
        const bool shown = waitFor([&] {
            for (const QString &l : toolTip().split('\n')) {
                if (l.startsWith(line))
                    return true;
            }
            return false;
        });
        if (!shown)
            return testing::AssertionFailure() << "not in: " << toolTip().toStdString();
        const QString described =
            QAccessible::queryAccessibleInterface(light())->text(QAccessible::Description);
        if (described != toolTip())
            return testing::AssertionFailure() << "described as " << described.toStdString();
        return testing::AssertionSuccess();
    }
    std::vector<std::string> stages() const
    {
        std::vector<std::string> out;
        for (const Told &t : told) {
            if (t.newStage)
                out.push_back(t.activity);
        }
        return out;
    }

    QTemporaryDir dir;
    test::FakeHidOs hid;
    test::ProblemLog problems;
    std::unique_ptr<TwPindle> window;
    std::vector<Told> told;
};

// A chain of the command line: each stage in the words of the chain as given, in turn; the
// last word, that nothing runs, after the stop; then the tooltip of before.
TEST_F(ActivityTest, AChainTellsEachStageThenNothingAfterTheStop)
{
    window->carryOut({Home{}, korvanel::Fire{2}}, {{300, 40}, std::nullopt, 300ms},
                     {Home{}, korvanel::Fire{2}});
    const std::string before = toolTip().toStdString();
    window->startActions();
    report(0, 0);
    EXPECT_TRUE(shows("--home: finding the corner"));
    // Said again with its time while the homing goes on.
    ASSERT_TRUE(waitFor([&] {
        return !told.empty() && told.back().activity.rfind("--home: finding the corner (", 0) == 0;
    }));
    EXPECT_FALSE(told.back().newStage);
    report(StopByte0Down, StopByte1Left);
    EXPECT_TRUE(shows("--fire 2: shot 1 of 2"));
    EXPECT_TRUE(shows("--fire 2: shot 2 of 2"));
    ASSERT_TRUE(waitFor([&] { return window->runRecord().actionsDone; }));

    EXPECT_EQ(stages(),
              (std::vector<std::string>{"--home: finding the corner", "--fire 2: shot 1 of 2",
                                        "--fire 2: shot 2 of 2", ""}));
    ASSERT_FALSE(told.back().writesBefore.empty());
    EXPECT_EQ(told.back().writesBefore.back(), "L:00") << "the stop first, then the word";
    EXPECT_EQ(toolTip().toStdString(), before);
    EXPECT_EQ(window->activity(), "");
}

// H and the numbers say what they do as the command line would, a target by its name; the
// tooltip is what it was once the action has ended.
TEST_F(ActivityTest, KeysTellTheirActionInTheCommandLinesWords)
{
    useSettings();
    report(0, 0);
    const QString idle = toolTip();
    tap(Qt::Key_H);
    EXPECT_TRUE(shows("--home: finding the corner"));
    EXPECT_EQ(window->activity().rfind("--home: finding the corner", 0), 0u);
    report(StopByte0Down, StopByte1Left);
    ASSERT_TRUE(waitFor([&] { return window->activity().empty(); }));
    report(0, 0);

    tap(Qt::Key_2);
    EXPECT_TRUE(shows("--aim alice: turning right and up"));
    tap(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return window->activity().empty(); }));
    EXPECT_EQ(told.back().activity, "");
    EXPECT_EQ(told.back().writesBefore.back(), "L:00");
    // The position has moved on; the rest is as it was.
    const QStringList now = toolTip().split('\n');
    const QStringList then = idle.split('\n');
    ASSERT_EQ(now.size(), then.size()) << toolTip().toStdString();
    EXPECT_EQ(now.first().toStdString(), then.first().toStdString());
}

} // namespace
} // namespace korvanel
