// The settings file as the service reads it: once for each change, however often it is asked.
#include "SettingsCache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace korvanel {
namespace {

// Runs a SettingsCache on a real settings file in a temporary directory and counts how often it
// calls its reader. The tests change the file through replace() and append(), look at the result
// through targets(), and compare reads_ with the number of changes made.
class SettingsCacheTest : public testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(config_.isValid());
        // Only the directory is made, since opening a QFile for writing does not create it; the
        // file itself is still missing when a test starts.
        ASSERT_TRUE(QDir(config_.path()).mkpath("korvanel"));
        environment_.insert("XDG_CONFIG_HOME", config_.path());
    }

    QString file() const { return config_.path() + "/korvanel/korvanel.conf"; }
    // As korvanel and most editors write it: a new file renamed into place.
    void replace(const QByteArray &text) const
    {
        QFile next(file() + ".new");
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(text);
        // Closing flushes the buffered text, so the rename puts a complete file in place.
        next.close();
        ASSERT_EQ(std::rename(QFile::encodeName(next.fileName()).constData(),
                              QFile::encodeName(file()).constData()),
                  0);
    }
    void append(const QByteArray &text) const
    {
        QFile same(file());
        ASSERT_TRUE(same.open(QIODevice::Append));
        same.write(text);
    }
    // The targets the cache has now.
    std::size_t targets(SettingsCache &cache) const
    {
        // Any other outcome of the read also counts as 0 targets.
        const auto *read = std::get_if<KnownPositionsFile>(&cache.read());
        return read ? read->positions.targets.size() : 0;
    }

    QTemporaryDir config_;
    QProcessEnvironment environment_;
    int reads_ = 0;
    SettingsCache::Reader counted_ = [this](const QProcessEnvironment &environment) {
        ++reads_;
        return readKnownPositionsFile(environment);
    };
};

TEST_F(SettingsCacheTest, ReadsAgainOnlyWhenTheFileChanged)
{
    SettingsCache cache(environment_, counted_);
    EXPECT_EQ(targets(cache), 0U) << "no file, no targets";
    ASSERT_NO_FATAL_FAILURE(replace("[targets]\nalice=10,5\n"));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(targets(cache), 1U);
    // One read found no file and one followed the rename; the other 99 calls did not reach the
    // reader.
    EXPECT_EQ(reads_, 2) << "read again for nothing";

    ASSERT_NO_FATAL_FAILURE(replace("[targets]\nalice=10,5\nbob=20,5\n"));
    EXPECT_EQ(targets(cache), 2U) << "a file renamed into place";
    ASSERT_NO_FATAL_FAILURE(append("carol=30,5\n"));
    EXPECT_EQ(targets(cache), 3U) << "a file written where it is";
    ASSERT_TRUE(QFile::remove(file()));
    EXPECT_EQ(targets(cache), 0U) << "a file removed";
    // The 2 reads so far, plus one each for the rename, the append and the removal.
    EXPECT_EQ(reads_, 5);
}

} // namespace
} // namespace korvanel
