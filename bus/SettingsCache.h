#pragma once

#include "ActionSetup.h"

#include <QProcessEnvironment>

#include <functional>
#include <optional>
#include <variant>

namespace korvanel {

// The settings file as a service reads it: again only when it has changed. Every property
// read and every call looks at it, and a large file read each time would let any program on
// the bus hold up the event loop that times the launcher's moves. A change is seen by the
// file's identity, size and times (stat): a new file written and renamed into place, as
// korvanel and editors write it, is always another inode.
class SettingsCache {
  public:
    using Reader =
        std::function<std::variant<KnownPositionsFile, SettingsError>(const QProcessEnvironment &)>;
    explicit SettingsCache(QProcessEnvironment environment, Reader reader = readKnownPositionsFile);

    const std::variant<KnownPositionsFile, SettingsError> &read();

  private:
    struct Stamp {
        bool exists = false;
        unsigned long long device = 0, inode = 0;
        long long size = 0, modified = 0, changed = 0; // the times in nanoseconds
        QString path;

        bool operator==(const Stamp &) const = default;
    };
    std::optional<Stamp> stampNow() const;

    QProcessEnvironment environment_;
    Reader reader_;
    std::optional<Stamp> stamp_;
    std::variant<KnownPositionsFile, SettingsError> read_;
};

} // namespace korvanel
