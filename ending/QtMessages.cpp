#include "QtMessages.h"

#include "LastResortStop.h"
#include "StderrLines.h"

#include <QtGlobal>

namespace korvanel {

namespace {

// What Qt's X and Wayland clients print just before they end the process.
const QLatin1String DisplayLossWarnings[] = {
    QLatin1String("The Wayland connection broke"),
    QLatin1String("The Wayland connection experienced a fatal error"),
    QLatin1String("The X11 connection broke"),
};

void onQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const bool ending = type == QtFatalMsg || announcesDisplayLoss(text);
    if (ending) {
        lastResortStop().writeAll();
    }
    sayOnStderr(qFormatLogMessage(type, context, text).toLocal8Bit().toStdString());
    if (ending) {
        // The stops are out; the line may take a moment, no more, and a status line goes.
        finishStderrLines(StderrFlushBound);
    }
}

} // namespace

void installQtMessageHandler()
{
    qInstallMessageHandler(onQtMessage);
}

bool announcesDisplayLoss(const QString &text)
{
    for (const QLatin1String &warning : DisplayLossWarnings) {
        if (text.startsWith(warning)) {
            return true;
        }
    }
    return false;
}

} // namespace korvanel
