#pragma once

#include "LauncherState.h"

#include <QString>

#include <optional>
#include <string>

namespace korvanel {

class Shape;
struct LightWords;

// The status light. Lime only while the driven launcher takes commands; red with no launcher
// and with one that cannot be driven. The tooltip and the accessible description say which
// state it is and why, naming the node and the fix (worded in LauncherWords, as the terminal
// says it): a user started from the menu never sees standard error, and red and lime look
// alike to many.
class StatusLight {
  public:
    // Shows "no launcher" on `light` at once.
    explicit StatusLight(Shape *light);

    // No launcher is driven: none came yet, or the driven one went away.
    void showNoLauncher();
    // `state` is the driven launcher's.
    void showLauncher(const LauncherState &state);
    // The driven launcher did not take the last command (`error`), so it may still be moving.
    void showCommandNotTaken(const LauncherState &state, int error);
    // The korvanel --service (its process) that would not lend the launcher to this window, or
    // none: a launcher that process holds is shown as served by it, with how to take it over
    // or end the service, rather than as in use by some program.
    void keptByService(std::optional<int> pid);

    // Lines the text ends with, whatever the state: what a running action is doing, a note
    // (what a key could not do, or did), what became of serving other programs on the bus,
    // then where the launcher points. Empty for none; the same lines again change nothing.
    void showActivity(const std::string &activity);
    void showNote(const std::string &note);
    void showBus(const std::string &bus);
    void showPosition(const std::string &position);

    // The accessible name (short, with the state) and the tooltip, which is also the
    // accessible description.
    const QString &name() const { return name_; }
    const QString &text() const { return text_; }

  private:
    void show(bool lit, const LightWords &words);
    // Paints the light and gives it its texts.
    void update();

    Shape *light_;
    std::optional<LauncherState> launcher_; // as last shown, for a change of the keeper
    std::optional<BusServer> keeper_;
    bool lit_ = false;
    QString name_;
    std::string stateText_;
    std::string activity_;
    std::string note_;
    std::string bus_;
    std::string position_;
    QString text_;
};

} // namespace korvanel
