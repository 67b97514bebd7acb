/*
 * Boils the output captured during Qt's start down to its distinct, informative lines, and stores
 * them in local encoding beside the platforms that were asked for.
 */
#include "StartFailure.h"

#include "PlatformChoice.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvanel {

StartFailure startFailureOf(const QString &requested, const QString &printed)
{
    static const QRegularExpression category(QStringLiteral("^qt(\\.[\\w-]+)+: "));
    QStringList details;
    for (QString line : printed.split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        // Has to come before the prefix tests: "qt.qpa.plugin: Could not load the Qt platform"
        // would otherwise match none of them and be kept as a detail.
        line.remove(category);
        // Qt's generic follow-ups say nothing the first line did not; the offscreen
        // platform's notes are about itself.
        if (line.isEmpty() || line.startsWith(QLatin1String("Could not load the Qt platform")) ||
            line.startsWith(QLatin1String("This application failed to start")) ||
            line.startsWith(QLatin1String("Available platform plugins")) ||
            line.startsWith(QLatin1String("QStandardPaths:")) || details.contains(line))
            continue;
        details.append(line);
    }
    StartFailure failure;
    failure.platforms = requested.toLocal8Bit().toStdString();
    // Options do not count: "xcb:option=1" is one platform, "wayland;xcb" is several.
    failure.several = platformNames(requested).size() > 1;
    for (const QString &detail : details)
        failure.details.push_back(detail.toLocal8Bit().toStdString());
    return failure;
}

} // namespace korvanel
