// Who may take the launcher from whom, and when the service takes it back.
#include "LauncherLoan.h"

#include <gtest/gtest.h>

namespace korvanel {
namespace {

TEST(LauncherLoan, TheDeskTakesTheLauncherFromTheServiceAndNothingElseDoes)
{
    struct Case {
        const char *what;
        Lender lender;
        Borrower borrower;
        LoanAnswer answer;
    };
    // Lender: lends, lent, the borrower still there, an action running.
    const Case cases[] = {
        {"an idle service, to the window",
         {true, false, false, false},
         Borrower::Window,
         LoanAnswer::Lend},
        {"an idle service, to a timed run",
         {true, false, false, false},
         Borrower::TimedRun,
         LoanAnswer::Lend},
        {"a service running a caller's action, to the window: the desk wins",
         {true, false, false, true},
         Borrower::Window,
         LoanAnswer::StopAndLend},
        {"a service running a caller's action, to a timed run: it waits its turn",
         {true, false, false, true},
         Borrower::TimedRun,
         LoanAnswer::WaitTurn},
        {"a service that has lent it to a timed run still running, to the window",
         {true, true, true, false},
         Borrower::Window,
         LoanAnswer::WaitTurn},
        {"a service that has lent it to a timed run still running, to another",
         {true, true, true, false},
         Borrower::TimedRun,
         LoanAnswer::WaitTurn},
        {"a service whose borrower has left while the window holds the name, to the window",
         {true, true, false, false},
         Borrower::Window,
         LoanAnswer::Lend},
        {"a service whose borrower has left while the window holds the name, to a timed run",
         {true, true, false, false},
         Borrower::TimedRun,
         LoanAnswer::Refuse},
        {"a window, to a timed run: it is the desk's",
         {false, false, false, false},
         Borrower::TimedRun,
         LoanAnswer::Refuse},
        {"a window running a caller's action, to another window",
         {false, false, false, true},
         Borrower::Window,
         LoanAnswer::Refuse},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loanAnswer(c.lender, c.borrower), c.answer) << c.what;
}

TEST(LauncherLoan, TheServiceTakesItBackOnlyOnceTheBorrowerHasLeftAndTheNameIsItsOwn)
{
    struct Case {
        const char *what;
        bool lent, borrowerThere, ownsName;
        bool takesBack;
    };
    const Case cases[] = {
        {"the timed run has ended", true, false, true, true},
        {"the window has ended and the name came back", true, false, true, true},
        {"the timed run still runs", true, true, true, false},
        {"the window let the name go and has not ended yet", true, true, true, false},
        {"the borrower left, but a window holds the name", true, false, false, false},
        {"nothing is lent", false, false, true, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(takesBack(c.lent, c.borrowerThere, c.ownsName), c.takesBack) << c.what;
}

} // namespace
} // namespace korvanel
