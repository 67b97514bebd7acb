#include "LinuxLockHolder.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace korvanel::hid {
namespace {

// A table as the kernel writes it: the wanted file is 00:05:1234 (devtmpfs-like numbers).
constexpr const char *Table = "1: POSIX  ADVISORY  WRITE 700 08:01:1234 0 EOF\n"
                              "2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF\n"
                              "2: -> FLOCK  ADVISORY  WRITE 5151 00:05:1234 0 EOF\n"
                              "3: OFDLCK ADVISORY  READ  -1 00:05:99 0 EOF\n"
                              "4: FLOCK  ADVISORY  WRITE 77 fd:1a:5 0 EOF\n";

TEST(LinuxLockHolder, FindsTheHolderOfTheRightFile)
{
    struct Row {
        const char *name;
        dev_t device;
        ino_t inode;
        pid_t holder;
    };
    for (const Row &row : {
             Row{"same inode on another device is not it", ::makedev(0, 5), 1234, 4242},
             Row{"a waiter is not the holder", ::makedev(0, 5), 1234, 4242},
             Row{"major and minor are hexadecimal", ::makedev(0xfd, 0x1a), 5, 77},
             Row{"no pid for an open-file lock", ::makedev(0, 5), 99, 0},
             Row{"not listed", ::makedev(0, 5), 1235, 0},
         }) {
        EXPECT_EQ(lockHolder(Table, row.device, row.inode), row.holder) << row.name;
    }
    EXPECT_EQ(lockHolder("", ::makedev(0, 5), 1234), 0);
    EXPECT_EQ(lockHolder("garbage\n\n2: FLOCK", ::makedev(0, 5), 1234), 0);
    EXPECT_EQ(lockHolder("2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF", ::makedev(0, 5), 1234),
              4242)
        << "the last line needs no line end";
}

// Through this system's own lock table: our own flock on a file is found under our pid.
TEST(LinuxLockHolder, ReadsTheSystemsLockTable)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const int holder = ::open(file.fileName().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    const int other = ::open(file.fileName().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_GE(other, 0);
    EXPECT_EQ(lockHolderOf(other), 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(lockHolderOf(other), ::getpid());
    ::close(holder);
    ::close(other);
}

} // namespace
} // namespace korvanel::hid
