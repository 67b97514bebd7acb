#include "LauncherLoan.h"

namespace korvanel {

LoanAnswer loanAnswer(const Lender &lender, Borrower borrower)
{
    if (!lender.lends)
        return LoanAnswer::Refuse;
    // One borrower at a time; the next waits until it has left the bus.
    if (lender.lent && lender.borrowerThere)
        return LoanAnswer::WaitTurn;
    // Left, with a window holding the name (else the launcher would have been taken back): it
    // goes on to that window, and a timed run finds it in use as with the window open.
    if (lender.lent)
        return borrower == Borrower::Window ? LoanAnswer::Lend : LoanAnswer::Refuse;
    if (!lender.actionRunning)
        return LoanAnswer::Lend;
    // A timed run is a command like any other: it waits its turn, as a handed chain does.
    return borrower == Borrower::Window ? LoanAnswer::StopAndLend : LoanAnswer::WaitTurn;
}

bool takesBack(bool lent, bool borrowerThere, bool ownsName)
{
    return lent && !borrowerThere && ownsName;
}

} // namespace korvanel
