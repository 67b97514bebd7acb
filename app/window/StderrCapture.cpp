/*
 * Swaps descriptor 2 for an in-memory file, so that direct writes by libraries are caught as well
 * as those through stdio.
 */
#include "StderrCapture.h"

#include "StderrLines.h"

#include <QByteArray>

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace korvanel {

StderrCapture::StderrCapture()
{
    // Lines queued before belong to the real standard error.
    flushStderrLines(StderrFlushBound);
    std::fflush(stderr);
    file_ = memfd_create("korvanel-platform-start", MFD_CLOEXEC);
    if (file_ < 0)
        return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0)
        finish();
}

StderrCapture::~StderrCapture()
{
    finish();
}

QString StderrCapture::finish()
{
    QByteArray text;
    // Text still buffered must reach the file before descriptor 2 is switched back.
    std::fflush(stderr);
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    if (file_ >= 0) {
        char buffer[4096];
        ssize_t n = 0;
        // The duplicated descriptor shares this offset, which the writes left at the end; without
        // rewinding, nothing would be read.
        lseek(file_, 0, SEEK_SET);
        while ((n = read(file_, buffer, sizeof buffer)) > 0)
            text.append(buffer, n);
        close(file_);
        file_ = -1;
    }
    return QString::fromLocal8Bit(text);
}

} // namespace korvanel
