#include "LinuxSmallFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cerrno>
#include <fstream>

namespace korvanel::hid {
namespace {

// The one reader of the kernel's small files (report descriptors, /proc/locks, process
// names): read to the end or to the limit, and a failure to read is told with its errno,
// never taken for an empty file.
TEST(LinuxSmallFile, ReadsUpToTheLimitAndTellsWhyNot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("file").toStdString();
    std::ofstream(path) << "0123456789";

    struct Row {
        const char *name;
        std::string path;
        std::size_t limit;
        std::string bytes;
        int error;
    };
    for (const Row &row : {
             Row{"whole", path, 4096, "0123456789", 0},
             Row{"cut at the limit", path, 4, "0123", 0},
             Row{"missing", path + ".gone", 4096, "", ENOENT},
             // Opens, but a read fails: as a report descriptor that cannot be read.
             Row{"unreadable", dir.path().toStdString(), 4096, "", EISDIR},
         }) {
        const SmallFile file = readSmallFile(row.path, row.limit);
        EXPECT_EQ(file.bytes, row.bytes) << row.name;
        EXPECT_EQ(file.error, row.error) << row.name;
    }
}

} // namespace
} // namespace korvanel::hid
