#include "QtStart.h"

#include "StderrCapture.h"
#include "StderrLines.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace korvanel {

namespace {

// The start in progress. Qt's message handler is a plain function, so it can only find it here.
struct StartInProgress {
    StderrCapture *capture;
    const std::function<int(const QString &)> *onNoPlatform;
};
StartInProgress *startInProgress = nullptr;

void startMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg || !startInProgress) {
        // Straight into the capture (standard error points at it now), to be sifted after.
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
        return;
    }
    // A line and a status rather than a core dump.
    const int status = (*startInProgress->onNoPlatform)(startInProgress->capture->finish());
    flushStderrLines(StderrFlushBound);
    std::_Exit(status);
}

} // namespace

QtStart startQt(int &argc, char **argv, const std::function<int(const QString &)> &onNoPlatform)
{
    QtStart start;
    StderrCapture capture;
    StartInProgress progress{&capture, &onNoPlatform};
    startInProgress = &progress;
    const QtMessageHandler previous = qInstallMessageHandler(startMessageHandler);
    start.app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    startInProgress = nullptr;
    start.printed = capture.finish();
    return start;
}

} // namespace korvanel
