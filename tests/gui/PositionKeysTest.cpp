// The window's keys for known positions, on the fake HID system with the real clock: H homes
// against the end stops the test feeds, 1 to 9 aim at the settings' targets, Esc and the keys
// that drive cancel, S saves where the launcher points, and the light says where that is.
#include "EndStops.h"

#include "FakeHidOs.h"
#include "HidController.h"
#include "HidDevice.h"
#include "Launcher.h"
#include "LauncherWords.h"
#include "Messages.h"
#include "PositionKey.h"
#include "ProblemLog.h"
#include "RunWindow.h"
#include "SettingsDisk.h"
#include "SettingsFile.h"
#include "SettingsWords.h"
#include "Shape.h"
#include "Unit1.h"
#include "WaitFor.h"
#include "WrittenCommands.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace korvanel {
namespace {

using test::waitFor;
using Writes = std::vector<std::string>;

constexpr std::uint8_t Down = StopByte0Down;
constexpr std::uint8_t Left = StopByte1Left;

// A span of 300 by 40 degrees crossed in 400 ms each way: an aim takes a fraction of a second.
const QByteArray Calibrated = "[span]\npan_degrees=300\ntilt_degrees=40\n"
                              "[travel]\nright_ms=400\nleft_ms=400\nup_ms=400\ndown_ms=400\n";
// Not in order of their names: the keys follow the file.
const QByteArray Targets = "[targets]\nzed=30,30\nalice=150,10\n";

class PositionKeysTest : public testing::Test {
  protected:
    void TearDown() override
    {
        window.reset();
        problems.expectNoneLeft();
    }

    // A window driving a launcher, with the settings file `content` read as the program reads
    // it at the start.
    void make(const QByteArray &content)
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/korvanel"));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(content), content.size());
        out.close();

        hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
        window = std::make_unique<TwPindle>(std::nullopt, hid.share());
        window->onProblem = problems.handler();
        window->onKeyLine = [this](const std::string &line) { said.push_back(line); };
        const auto read = readKnownPositions(file());
        if (const auto *positions = std::get_if<KnownPositions>(&read))
            window->setKnownPositions(*positions, file());
        else
            window->setSettingsProblem(std::get<SettingsError>(read));
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->Device != nullptr; }));
    }
    QString file() const { return dir.path() + "/korvanel/korvanel.conf"; }
    std::vector<NamedTarget> savedTargets() const
    {
        const auto read = readKnownPositions(file());
        return std::get<KnownPositions>(read).targets;
    }

    void key(Qt::Key k, bool down)
    {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    }
    void tap(Qt::Key k)
    {
        key(k, true);
        key(k, false);
    }
    // The launcher reports its end stops, and the window has taken the report: a reader reads
    // the next report only once the one before has been handled.
    void report(std::uint8_t stopByte0, std::uint8_t stopByte1)
    {
        const std::size_t read = hid.reportsRead("L");
        const std::vector<std::uint8_t> bytes{stopByte0, stopByte1, 0, 0, 0, 0, 0, 0};
        hid.feed("L", bytes);
        hid.feed("L", bytes);
        ASSERT_TRUE(waitFor([&] { return hid.reportsRead("L") >= read + 2; }));
    }
    // An action believes an end stop once it has held; its timer wakes for that.
    void letStopsHold()
    {
        QTimer held;
        held.setSingleShot(true);
        held.start(EndStopHold + std::chrono::milliseconds(20));
        ASSERT_TRUE(waitFor([&] { return !held.isActive(); }));
    }
    // Known, in the corner of the end stops, and still: the corner is believed once a report
    // shows it held.
    void home()
    {
        report(Down, Left);
        letStopsHold();
        report(Down, Left);
        report(0, 0);
    }
    Writes writes() const { return test::WrittenCommands(hid); }
    // Waits until the launcher was sent a stop after all else.
    bool stopped()
    {
        return waitFor([&] {
            const Writes w = writes();
            return !w.empty() && w.back() == "L:00";
        });
    }

    Shape *light() const { return window->findChild<Shape *>("shpHere"); }
    std::vector<std::string> lightLines() const
    {
        std::vector<std::string> lines;
        for (const QString &line : light()->toolTip().split('\n'))
            lines.push_back(line.toStdString());
        return lines;
    }
    // The note between the state of a launcher that can be driven (one line) and the
    // position, or "" for none.
    std::string note() const
    {
        const std::vector<std::string> lines = lightLines();
        return lines.size() == 3 ? lines[1] : "";
    }
    std::string positionLine() const { return lightLines().back(); }

    // Answers the dialog S opens with `name`, or cancels it without one; false when no dialog
    // opened.
    bool answerS(std::optional<QString> name)
    {
        bool opened = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            if (!dialog || opened)
                return;
            opened = true;
            EXPECT_EQ(dialog->labelText().toStdString(), targetNamePromptText());
            if (name) {
                dialog->setTextValue(*name);
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        answer.start(10);
        tap(Qt::Key_S);
        return opened;
    }

    QTemporaryDir dir;
    test::FakeHidOs hid;
    std::unique_ptr<TwPindle> window;
    test::ProblemLog problems;
    std::vector<std::string> said; // the lines for the terminal
};

const std::string Unknown = "Position unknown: press H to find it.";

// --- H ---------------------------------------------------------------------------------------

// Left and Down together; each is let go when its stop shows; then the keys drive again.
// A chain of actions starts with the launcher's first report: its first command must already
// withhold a direction whose end stop shows. A launcher that reports nothing gets it after
// FirstReportWait, as if no stop showed.
TEST_F(PositionKeysTest, AChainWaitsForTheFirstReportBeforeItsFirstCommand)
{
    make(Calibrated);
    window->carryOut({Home{}}, {{300, 40}, std::nullopt, std::chrono::milliseconds(300)});
    window->startActions();
    QTimer wait;
    wait.setSingleShot(true);
    wait.start(FirstReportWait / 2);
    ASSERT_TRUE(waitFor([&] { return !wait.isActive(); }));
    EXPECT_TRUE(writes().empty()) << "nothing before the first report";
    report(0, Left);
    ASSERT_TRUE(waitFor([&] { return !writes().empty(); }));
    EXPECT_EQ(writes().front(), "L:02") << "Left withheld at the left stop from the first";
    report(Down, Left);
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(waitFor([&] { return window->runRecord().actionsDone; }))
        << "done once the stops have held";
}

TEST_F(PositionKeysTest, AChainOnALauncherThatReportsNothingStartsAfterAWhile)
{
    make(Calibrated);
    window->carryOut({Home{}}, {{300, 40}, std::nullopt, std::chrono::milliseconds(300)});
    window->startActions();
    ASSERT_TRUE(waitFor([&] { return !writes().empty(); }));
    EXPECT_EQ(writes().front(), "L:06");
    report(Down, Left);
    EXPECT_TRUE(stopped());
}

// A chain belongs to the launcher it started on: one plugged in on the way is never homed, so
// it gets nothing from the chain, not even a claim, and the chain goes on where it was.
TEST_F(PositionKeysTest, ALauncherPluggedInMidChainGetsNothing)
{
    make(Calibrated);
    window->carryOut({Home{}, korvanel::Fire{1}},
                     {{300, 40}, std::nullopt, std::chrono::milliseconds(300)});
    window->startActions();
    report(0, 0);
    ASSERT_TRUE(waitFor([&] { return !writes().empty(); }));
    hid.plug("M", LauncherVendorId, LauncherProductId, 8, 8);
    hid.notify();
    report(Down, Left);
    ASSERT_TRUE(waitFor([&] { return window->runRecord().actionsDone; }));
    for (const std::string &write : writes())
        EXPECT_EQ(write.substr(0, 2), "L:") << "nothing to the newcomer";
    EXPECT_EQ(writes(), (Writes{"L:06", "L:00", "L:10", "L:00"}));
    for (const hid::HidDevice *device : window->HidCtrl->devices())
        EXPECT_EQ(device->isClaimed(), device == window->Device) << device->node();
}

// --targets comes after the stop that ends the action before it: Fire is let go first.
TEST_F(PositionKeysTest, TheTableComesAfterTheStopOfTheActionBeforeIt)
{
    make(Calibrated);
    std::vector<Writes> atTable;
    window->onShowTargets = [&] { atTable.push_back(writes()); };
    window->carryOut({korvanel::Fire{1}, ShowTargets{}, korvanel::Fire{1}},
                     {{300, 40}, std::nullopt, std::chrono::milliseconds(300)});
    window->startActions();
    report(0, 0);
    ASSERT_TRUE(waitFor([&] { return window->runRecord().actionsDone; }));
    ASSERT_EQ(atTable.size(), 1u);
    EXPECT_EQ(atTable[0], (Writes{"L:10", "L:00"}));
}

TEST_F(PositionKeysTest, HHomesOnTheEndStopsAndGivesTheKeysBack)
{
    make(Calibrated);
    report(0, 0);
    EXPECT_EQ(positionLine(), Unknown);
    tap(Qt::Key_H);
    EXPECT_EQ(writes(), (Writes{"L:06"}));
    report(0, Left);
    EXPECT_EQ(writes(), (Writes{"L:06", "L:02"}));
    report(Down, Left);
    EXPECT_EQ(writes(), (Writes{"L:06", "L:02", "L:00"}));
    letStopsHold();
    EXPECT_EQ(positionLine(), "pan 0\u00b0, tilt 0\u00b0");
    EXPECT_EQ(note(), "");
    EXPECT_TRUE(said.empty());

    key(Qt::Key_Right, true);
    window->Timer1Timer();
    EXPECT_EQ(writes().back(), "L:08") << "the arrows drive again";
    EXPECT_FALSE(window->runRecord().actionFault) << "a key's action is no part of the run's end";
}

// A homing that never finds its stops fails as the command line's does, says so, and leaves
// the program running: the loop ends only when the test ends it.
TEST_F(PositionKeysTest, AFailedHomingSaysWhyAndTheProgramGoesOn)
{
    make(Calibrated);
    report(0, 0);
    QTimer::singleShot(0, window.get(), [&] { tap(Qt::Key_H); });
    QTimer poll;
    QTimer after;
    after.setSingleShot(true);
    QObject::connect(&after, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (writes().size() == 2 && !after.isActive()) {
            poll.stop();
            after.start(300);
        }
    });
    poll.start(10);
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QApplication::exec(), 7);

    EXPECT_EQ(writes(), (Writes{"L:06", "L:00"}));
    const std::string why = keyActionFailedText(
        'H', runFaultReason({RunFailure::EndStopNeverShowed, 0, CmdLeft | CmdDown, {}, true}));
    EXPECT_EQ(note(), noteSentence(why));
    EXPECT_EQ(said, std::vector<std::string>{programLine(why)});
    EXPECT_FALSE(window->runRecord().actionFault);
    EXPECT_EQ(positionLine(), Unknown);
}

// --- 1 to 9 ----------------------------------------------------------------------------------

// From a known position an aim sets off at once; each key aims at the target of its place in
// the file.
TEST_F(PositionKeysTest, EachNumberAimsAtItsTargetFromWhereTheLauncherIs)
{
    make(Calibrated + Targets);
    home();
    tap(Qt::Key_1);
    EXPECT_EQ(writes(), (Writes{"L:09"})) << "right and up, with no homing first";
    ASSERT_TRUE(stopped());
    window->Timer1Timer();
    ASSERT_TRUE(window->position());
    // Which target, not how closely: that is the run's own, tested on a clock of its own.
    EXPECT_NEAR(window->position()->pan, 30, 15) << "zed, the first in the file";
    EXPECT_NEAR(window->position()->tilt, 30, 5);
    EXPECT_EQ(positionLine(), positionText(window->position()));

    const std::size_t before = writes().size();
    tap(Qt::Key_2);
    ASSERT_GT(writes().size(), before);
    EXPECT_EQ(writes()[before], "L:0a") << "alice: right and down";
    ASSERT_TRUE(stopped());
    ASSERT_TRUE(window->position());
    EXPECT_NEAR(window->position()->pan, 150, 15);
    EXPECT_NEAR(window->position()->tilt, 10, 5);

    const std::size_t after = writes().size();
    tap(Qt::Key_3);
    window->Timer1Timer();
    EXPECT_EQ(writes().size(), after) << "no third target: nothing";
    EXPECT_EQ(note(), "");
    EXPECT_TRUE(said.empty());
}

TEST_F(PositionKeysTest, AnAimFromNowhereHomesFirst)
{
    make(Calibrated + Targets);
    report(0, 0);
    tap(Qt::Key_2);
    EXPECT_EQ(writes(), (Writes{"L:06"}));
    report(Down, Left);
    letStopsHold();
    EXPECT_EQ(writes(), (Writes{"L:06", "L:00", "L:09"}))
        << "stopped in the corner until it held, then right and up to alice";
    ASSERT_TRUE(stopped());
}

// Without travel times, or without a settings file that can be read, nothing moves and the
// light and the terminal say why; H needs neither.
TEST_F(PositionKeysTest, AimingWithoutACalibrationSaysToCalibrate)
{
    make(Targets);
    report(Down, Left);
    tap(Qt::Key_1);
    window->Timer1Timer();
    EXPECT_EQ(writes(), Writes{});
    EXPECT_EQ(note(), noteSentence(aimNeedsCalibrationText()));
    EXPECT_EQ(said, std::vector<std::string>{programLine(aimNeedsCalibrationText())});
    EXPECT_NE(light()->toolTip().indexOf("run korvanel --calibrate"), -1);

    tap(Qt::Key_H);
    letStopsHold();
    EXPECT_EQ(writes(), (Writes{"L:00"})) << "in the corner already: homed once it held";
    EXPECT_EQ(note(), "") << "a new key clears the note";
}

TEST_F(PositionKeysTest, AnUnreadableSettingsFileLeavesOnlyH)
{
    make(Calibrated + Targets + "[fire]\nshot_ms=soon\n");
    home();
    const auto read = readKnownPositions(file());
    const std::string why = targetsUnusableText(settingsErrorText(std::get<SettingsError>(read)));
    for (const Qt::Key k : {Qt::Key_1, Qt::Key_S}) {
        tap(k);
        EXPECT_EQ(note(), noteSentence(why)) << k;
    }
    EXPECT_EQ(said, (std::vector<std::string>{programLine(why), programLine(why)}));
    EXPECT_EQ(writes(), Writes{});
    report(0, 0);
    tap(Qt::Key_H);
    EXPECT_EQ(writes(), (Writes{"L:06"}));
}

// --- Cancelling ------------------------------------------------------------------------------

struct CancelCase {
    const char *name;
    Qt::Key key;
    bool cancels;
};

class CancelTest : public PositionKeysTest, public testing::WithParamInterface<CancelCase> {};

// Esc and the keys that drive stop a running H at once; then the keys drive again. Ctrl,
// which only slows the keys, changes nothing.
TEST_P(CancelTest, EscAndTheDrivingKeysStopARunningAction)
{
    const CancelCase &c = GetParam();
    make(Calibrated);
    report(0, 0);
    tap(Qt::Key_H);
    key(c.key, true);
    window->Timer1Timer();
    key(c.key, false);
    window->Timer1Timer();
    if (!c.cancels) {
        EXPECT_EQ(writes(), (Writes{"L:06"})) << "homing goes on, not slowed";
        tap(Qt::Key_Escape);
    }
    EXPECT_EQ(writes(), (Writes{"L:06", "L:00"}));
    key(Qt::Key_Up, true);
    window->Timer1Timer();
    EXPECT_EQ(writes(), (Writes{"L:06", "L:00", "L:01"}));
    EXPECT_TRUE(said.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, CancelTest,
                         testing::Values(CancelCase{"Esc", Qt::Key_Escape, true},
                                         CancelCase{"Left", Qt::Key_Left, true},
                                         CancelCase{"Down", Qt::Key_Down, true},
                                         CancelCase{"Space", Qt::Key_Space, true},
                                         CancelCase{"Ctrl", Qt::Key_Control, false}),
                         [](const testing::TestParamInfo<CancelCase> &row) {
                             return std::string(row.param.name);
                         });

// An arrow held before H was pressed and let go during it takes nothing from the action.
TEST_F(PositionKeysTest, AKeyLetGoDuringAnActionChangesNothing)
{
    make(Calibrated);
    report(0, 0);
    key(Qt::Key_Left, true);
    window->Timer1Timer();
    tap(Qt::Key_H);
    key(Qt::Key_Left, false);
    window->Timer1Timer();
    EXPECT_EQ(writes(), (Writes{"L:04", "L:06"}));
    // The window loses the keyboard: the action needs nobody at the keys.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(window.get(), &deactivate);
    window->Timer1Timer();
    EXPECT_EQ(writes(), (Writes{"L:04", "L:06"}));
    report(Down, Left);
    EXPECT_EQ(writes(), (Writes{"L:04", "L:06", "L:00"}));
}

// Ctrl held when H is pressed: slow mode would add Left and Right to the Down that is left
// once the left stop shows.
TEST_F(PositionKeysTest, SlowModeTakesNoPartInAnAction)
{
    make(Calibrated);
    report(0, 0);
    key(Qt::Key_Control, true);
    tap(Qt::Key_H);
    report(0, Left);
    window->Timer1Timer();
    EXPECT_EQ(writes(), (Writes{"L:06", "L:02"}));
}

// A launcher that goes away ends the action, not the program; another starts unknown.
TEST_F(PositionKeysTest, ALauncherGoneStopsTheActionAndItsPosition)
{
    make(Calibrated);
    home();
    EXPECT_EQ(positionLine(), "pan 0\u00b0, tilt 0\u00b0");
    report(0, 0);
    tap(Qt::Key_H);
    hid.unplug("L");
    hid.notify();
    ASSERT_TRUE(waitFor([&] { return window->Device == nullptr; }));
    EXPECT_EQ(window->Requested, CmdStop) << "the keys drive again";
    EXPECT_FALSE(window->runRecord().launcherLostDuringActions);
    EXPECT_EQ(positionLine(), Unknown);
}

// --- Where the launcher points ---------------------------------------------------------------

// Counts the changes of the light's tooltip.
class ToolTipChanges : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::ToolTipChange;
        return false;
    }
};

// Unknown until an end stop anchors it, then kept by dead reckoning as the arrows turn the
// launcher; the text changes with the whole degrees, never at a tick that changes nothing.
TEST_F(PositionKeysTest, TheLightSaysWhereTheLauncherPoints)
{
    make(Calibrated);
    EXPECT_EQ(positionLine(), Unknown);
    home();
    EXPECT_EQ(positionLine(), "pan 0\u00b0, tilt 0\u00b0");
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(light());
    EXPECT_EQ(face->text(QAccessible::Description), light()->toolTip());

    ToolTipChanges changes;
    light()->installEventFilter(&changes);
    for (int i = 0; i < 10; ++i)
        window->Timer1Timer();
    EXPECT_EQ(changes.count, 0) << "nothing moved";

    key(Qt::Key_Right, true);
    window->Timer1Timer();
    // 300 degrees in 400 ms: a degree every 1.3 ms.
    EXPECT_TRUE(waitFor([&] { return window->position() && window->position()->pan >= 60; }));
    key(Qt::Key_Right, false);
    window->Timer1Timer();
    const Position at = *window->position();
    EXPECT_GE(at.pan, 60);
    EXPECT_EQ(at.tilt, 0);
    EXPECT_EQ(positionLine(), positionText(at));
    EXPECT_GE(changes.count, 1);
    EXPECT_EQ(face->text(QAccessible::Description), light()->toolTip());
}

TEST_F(PositionKeysTest, WithoutTravelTimesAMoveLosesThePosition)
{
    make("");
    home();
    EXPECT_EQ(positionLine(), "pan 0\u00b0, tilt 0\u00b0");
    key(Qt::Key_Up, true);
    window->Timer1Timer();
    EXPECT_EQ(positionLine(), Unknown);
}

// --- S ---------------------------------------------------------------------------------------

TEST_F(PositionKeysTest, SNeedsAKnownPosition)
{
    make(Calibrated);
    EXPECT_FALSE(answerS(QString("alice"))) << "no dialog";
    EXPECT_EQ(note(), noteSentence(saveNeedsPositionText()));
    EXPECT_EQ(said, std::vector<std::string>{programLine(saveNeedsPositionText())});
    EXPECT_EQ(savedTargets(), std::vector<NamedTarget>{});
}

struct SaveCase {
    const char *what;
    std::optional<QString> name; // none: the dialog is cancelled
    std::vector<NamedTarget> targets;
    std::string note; // "" for none
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.what;
}

class SaveTest : public PositionKeysTest, public testing::WithParamInterface<SaveCase> {};

// In the corner, at pan 0 and tilt 0, with zed saved at 30,30.
TEST_P(SaveTest, SAsksForANameAndKeepsTheTarget)
{
    const SaveCase &c = GetParam();
    make(Calibrated + "[targets]\nzed=30,30\n");
    home();
    EXPECT_TRUE(answerS(c.name));
    EXPECT_EQ(savedTargets(), c.targets);
    if (c.note.empty())
        EXPECT_EQ(note(), "");
    else
        EXPECT_NE(note().find(c.note), std::string::npos) << note();
    EXPECT_EQ(said.size(), c.note.empty() ? 0u : 1u);
    EXPECT_EQ(writes(), Writes{}) << "saving moves nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveTest,
    testing::Values(
        // A new target follows those saved before.
        SaveCase{"a new name",
                 QString("alice"),
                 {{"zed", 30, 30}, {"alice", 0, 0}},
                 "Target alice saved: pan 0\u00b0, tilt 0\u00b0."},
        SaveCase{"a name saved already", QString("zed"), {{"zed", 0, 0}}, "Target zed saved"},
        SaveCase{"a name korvanel would not save",
                 QString("9lives"),
                 {{"zed", 30, 30}},
                 "The target was not saved: "},
        SaveCase{"cancelled", std::nullopt, {{"zed", 30, 30}}, ""}),
    [](const testing::TestParamInfo<SaveCase> &row) {
        std::string name = row.param.what;
        std::erase(name, ' ');
        return name;
    });

// A signal or the window manager closes the window while the dialog waits for a name: the
// dialog goes with it, nothing is saved, and the launcher gets its stop.
TEST_F(PositionKeysTest, ClosingTheWindowClosesTheDialogOfS)
{
    make(Calibrated + "[targets]\nzed=30,30\n");
    home();
    bool closed = false;
    QTimer close;
    QObject::connect(&close, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!closed) {
            closed = true;
            dialog->setTextValue("alice");
            window->close();
        } else {
            ADD_FAILURE() << "the dialog outlived the window";
            dialog->reject();
        }
    });
    close.start(10);
    tap(Qt::Key_S);
    EXPECT_TRUE(closed);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(savedTargets(), (std::vector<NamedTarget>{{"zed", 30, 30}}));
    EXPECT_EQ(writes(), (Writes{"L:00"}));
}

// The target went into the file, but the file then grew past what korvanel reads: S says
// both, on the light and on the terminal, and 1 to 9 keep the targets they had.
TEST_F(PositionKeysTest, SSaysWhenTheFileItSavedCannotBeReadBack)
{
    QByteArray content = Calibrated + "[targets]\nzed=30,30\n";
    const QByteArray comment = "; " + QByteArray(97, 'x') + "\n";
    while (static_cast<std::size_t>(content.size() + comment.size()) + 3 <= MaxSettingsBytes)
        content += comment;
    content += "; " + QByteArray(qsizetype(MaxSettingsBytes) - content.size() - 3, 'x') + "\n";
    ASSERT_EQ(static_cast<std::size_t>(content.size()), MaxSettingsBytes);
    make(content);
    home();

    EXPECT_TRUE(answerS(QString("alice")));
    const auto read = readKnownPositions(file());
    ASSERT_TRUE(std::holds_alternative<SettingsError>(read));
    const std::string phrase =
        targetSavedUnreadText({"alice", 0, 0}, settingsErrorText(std::get<SettingsError>(read)));
    EXPECT_NE(phrase.find("larger than 16 MiB"), std::string::npos) << phrase;
    EXPECT_EQ(note(), noteSentence(phrase));
    EXPECT_EQ(said, std::vector<std::string>{programLine(phrase)});

    // Read back, alice would be 2.
    const std::size_t before = writes().size();
    tap(Qt::Key_2);
    EXPECT_EQ(writes().size(), before);
}

// Turned by the arrows, saved to a tenth of a degree; the keys then follow the file as it is
// written: alice, sorted first, is 1 and zed is 2.
TEST_F(PositionKeysTest, SSavesWhereTheArrowsTurnedTheLauncherAndTheKeysFollowTheFile)
{
    make(Calibrated + "[targets]\nzed=30,30\n");
    home();
    key(Qt::Key_Right, true);
    window->Timer1Timer();
    EXPECT_TRUE(waitFor([&] { return window->position() && window->position()->pan >= 60; }));
    key(Qt::Key_Right, false);
    window->Timer1Timer();
    const Position at = savedPosition(*window->position(), {300, 40});

    EXPECT_TRUE(answerS(QString("alice")));
    EXPECT_EQ(savedTargets(),
              (std::vector<NamedTarget>{{"zed", 30, 30}, {"alice", at.pan, at.tilt}}));
    EXPECT_EQ(note(), noteSentence(targetSavedText({"alice", at.pan, at.tilt})));

    // The new target follows zed, which keeps key 1.
    const std::size_t before = writes().size();
    tap(Qt::Key_1);
    ASSERT_GT(writes().size(), before);
    EXPECT_EQ(writes()[before], "L:05") << "zed: left and up";
    ASSERT_TRUE(stopped());
}

// --- The program's part ----------------------------------------------------------------------

// An interactive run reads the settings file where the program looks for it; one it cannot
// read is said once on standard error, and H still homes.
TEST(PositionKeysRun, AnUnreadableSettingsFileIsSaidOnceAndHStillHomes)
{
    QTemporaryDir config;
    ASSERT_TRUE(QDir().mkpath(config.path() + "/korvanel"));
    const QString file = config.path() + "/korvanel/korvanel.conf";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("[span]\npan_degrees=wide\n");
    out.close();
    const QByteArray savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());

    test::FakeHidOs hid;
    hid.plug("L", LauncherVendorId, LauncherProductId, 8, 8);
    QTimer drive;
    int step = 0;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        TwPindle *window = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            window = window ? window : qobject_cast<TwPindle *>(widget);
        if (!window || !window->Device)
            return;
        if (step++ == 0) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier);
            QApplication::sendEvent(window, &press);
        } else if (!test::WrittenCommands(hid).empty()) {
            window->close();
        }
    });
    drive.start(10);
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    testing::internal::CaptureStderr();
    const int status = runWindow(std::nullopt, hid.share());
    const std::string stderrText = testing::internal::GetCapturedStderr();
    qputenv("XDG_CONFIG_HOME", savedConfigHome);

    EXPECT_EQ(status, 0);
    const auto read = readKnownPositions(file);
    ASSERT_TRUE(std::holds_alternative<SettingsError>(read));
    EXPECT_EQ(stderrText,
              programLine(targetsUnusableText(settingsErrorText(std::get<SettingsError>(read)))) +
                  "\n");
    EXPECT_EQ(test::WrittenCommands(hid), (Writes{"L:06", "L:00"}));
}

} // namespace
} // namespace korvanel
