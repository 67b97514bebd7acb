#pragma once

namespace korvanel {

// One korvanel drives the launcher at a time, and the person at the desk comes first: the
// korvanel that serves the session bus with no window (korvanel --service) lends its launcher
// to a window or a timed run started meanwhile, and takes it back once they are done.

// Who asks the service for its launcher.
enum class Borrower {
    Window,   // has taken korvanel's name on the bus from it, and serves other programs now
    TimedRun, // `korvanel MS word...`, which serves nobody and only runs its own commands
};

// What the korvanel asked does.
enum class LoanAnswer {
    Lend,        // every launcher is stopped and let go, then it answers
    StopAndLend, // the action it runs is stopped and its caller told so first: the desk wins
    WaitTurn,    // an action runs there, or another borrower has the launcher: Busy, and the
                 // borrower asks again
    Refuse,      // it lends nothing: it is a window, or a window holds korvanel's name
};

struct Lender {
    bool lends = false;         // korvanel --service; a window never lends the desk's launcher
    bool lent = false;          // its launcher is lent now
    bool borrowerThere = false; // the one it is lent to is still on the bus
    bool actionRunning = false; // an action another program asked for runs
};

LoanAnswer loanAnswer(const Lender &lender, Borrower borrower);

// Whether a lender takes its launcher back now: it is lent, the borrower has left the bus (a
// process leaves it however it ends, a signal included), and the name is the lender's again (a
// window that took it has let it go).
bool takesBack(bool lent, bool borrowerThere, bool ownsName);

} // namespace korvanel
