#include "LinuxLockHolder.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace korvanel::hid {
namespace {

// A table as the kernel writes it: the files are on devices 00:05 (devtmpfs-like numbers),
// 08:01 and fd:1a. The file 00:05:99 is held by an open file description lock, which names
// no process, and a POSIX lock waits for it: that waiter's pid is no holder's.
constexpr const char *Table = "1: POSIX  ADVISORY  WRITE 700 08:01:1234 0 EOF\n"
                              "2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF\n"
                              "2: -> FLOCK  ADVISORY  WRITE 5151 00:05:1234 0 EOF\n"
                              "3: OFDLCK ADVISORY  WRITE -1 00:05:99 0 EOF\n"
                              "3: -> POSIX  ADVISORY  WRITE 5252 00:05:99 0 EOF\n"
                              "4: FLOCK  ADVISORY  WRITE 77 fd:1a:5 0 EOF\n"
                              "5: OFDLCK ADVISORY  READ  -1 00:05:808 0 EOF\n"
                              "6: FLOCK  ADVISORY  WRITE 9191 00:05:808 0 EOF\n"
                              "7: OFDLCK ADVISORY  READ  -1 00:05:77 0 EOF\n";

TEST(LinuxLockHolder, FindsTheHolderOfTheRightFile)
{
    struct Row {
        const char *name;
        unsigned major, minor;
        unsigned long inode;
        std::optional<int> holder;
    };
    for (const Row &row : {
             Row{"same inode on another device is not it", 0, 5, 1234, 4242},
             Row{"major and minor are hexadecimal", 0xfd, 0x1a, 5, 77},
             Row{"a waiter is not the holder", 0, 5, 99, 0},
             Row{"an open-file lock holds, naming no process", 0, 5, 77, 0},
             Row{"a holder named further on is found", 0, 5, 808, 9191},
             Row{"not listed", 0, 5, 1235, std::nullopt},
         }) {
        EXPECT_EQ(lockHolder(Table, row.major, row.minor, row.inode), row.holder) << row.name;
    }
    EXPECT_EQ(lockHolder("", 0, 5, 1234), std::nullopt);
    EXPECT_EQ(lockHolder("garbage\n\n2: FLOCK", 0, 5, 1234), std::nullopt);
    EXPECT_EQ(lockHolder("2: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF", 0, 5, 1234), 4242)
        << "the last line needs no line end";
}

// Through this system's own lock table: our own flock on a file is found under our pid, and
// under our name.
TEST(LinuxLockHolder, ReadsTheSystemsLockTable)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const int holder = ::open(file.fileName().toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    struct stat st {};
    ASSERT_EQ(::fstat(holder, &st), 0);
    EXPECT_EQ(lockHolderOf(st.st_dev, st.st_ino).holder, std::nullopt);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(lockHolderOf(st.st_dev, st.st_ino).holder, ::getpid());
    EXPECT_EQ(lockHolderOf(st.st_dev, st.st_ino).tableError, 0);
    // A table that cannot be read says nobody holds the file no more than that somebody does.
    const LockLookup unread = lockHolderOf(st.st_dev, st.st_ino, "/proc/no-such-lock-table");
    EXPECT_EQ(unread.holder, std::nullopt);
    EXPECT_EQ(unread.tableError, ENOENT);
    ::close(holder);

    std::ifstream comm("/proc/self/comm");
    std::string self;
    std::getline(comm, self);
    EXPECT_EQ(processName(::getpid()), self);
    EXPECT_EQ(processName(0), "");
}

} // namespace
} // namespace korvanel::hid
