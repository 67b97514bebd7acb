// An answer on standard output: every way its writing can fail is seen, the close's too.
#include "Options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>

namespace korvanel {
namespace {

// Where a stream's bytes go, failing its writes or its close as told.
struct Sink {
    int writeError = 0; // the errno every write fails with; 0: writes go through
    int closeError = 0;
    std::string written;
};

ssize_t sinkWrite(void *cookie, const char *data, size_t size)
{
    auto *sink = static_cast<Sink *>(cookie);
    if (sink->writeError != 0) {
        errno = sink->writeError;
        return -1;
    }
    sink->written.append(data, size);
    return static_cast<ssize_t>(size);
}

int sinkClose(void *cookie)
{
    auto *sink = static_cast<Sink *>(cookie);
    if (sink->closeError != 0) {
        errno = sink->closeError;
        return -1;
    }
    return 0;
}

TEST(WriteAndClose, ReportsTheFirstFailureOfTheWritesOrTheClose)
{
    const std::string shortText = "korvanel 1.0\n";
    const std::string longText(64 * 1024, 'x'); // past any buffer: the write itself fails
    struct Row {
        const char *what;
        const std::string &text;
        int writeError;
        int closeError;
        bool failedBefore; // an earlier write to the stream failed
        std::optional<int> error;
    };
    for (const Row &row : {
             Row{"written", shortText, 0, 0, false, std::nullopt},
             Row{"written, long", longText, 0, 0, false, std::nullopt},
             Row{"full at the flush", shortText, ENOSPC, 0, false, ENOSPC},
             Row{"full at the write", longText, ENOSPC, 0, false, ENOSPC},
             Row{"lost at the close", shortText, 0, EIO, false, EIO},
             Row{"full, then lost at the close", shortText, ENOSPC, EIO, false, ENOSPC},
             Row{"failed before, errno gone", shortText, 0, 0, true, 0},
         }) {
        Sink sink;
        std::FILE *stream = fopencookie(&sink, "w", {nullptr, sinkWrite, nullptr, sinkClose});
        ASSERT_NE(stream, nullptr);
        if (row.failedBefore) {
            sink.writeError = EPIPE;
            std::fputs("earlier", stream);
            std::fflush(stream);
            ASSERT_TRUE(std::ferror(stream)) << row.what;
        }
        sink.writeError = row.writeError;
        sink.closeError = row.closeError;
        EXPECT_EQ(writeAndClose(stream, row.text), row.error) << row.what;
        if (!row.error) {
            EXPECT_EQ(sink.written, row.text) << row.what;
        }
    }
}

} // namespace
} // namespace korvanel
