#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace korvanel {

// The keys of one INI section in the order the file first lists them. QSettings hands keys
// out sorted, and the targets are to keep the user's order. A plain look at the lines:
// `[section]`, `key=...`, `; comment`. Keys QSettings decoded differently (percent-escapes)
// are not found here; the caller puts them after the others.
QStringList keysInFileOrder(const QByteArray &content, const QString &section);

} // namespace korvanel
