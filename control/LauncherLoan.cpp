#include "LauncherLoan.h"

namespace korvanel {

LoanAnswer loanAnswer(const Lender &lender, Borrower borrower)
{
    if (!lender.lends || lender.lent)
        return LoanAnswer::Refuse;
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
