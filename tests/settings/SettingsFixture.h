#pragma once

#include "KnownPositions.h"
#include "SettingsError.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <variant>

namespace korvanel::test {

// A temporary folder per test holding the settings file at its usual depth
// (CONFIG/korvanel/korvanel.conf), and any Qt warning counted as a failure.
class SettingsFixture : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Moves to another CONFIG folder, for the next row of a table: each row starts from a
    // folder of its own, with no file or lock left by the row before.
    void renew() { ++generation_; }

    QString configHome() const
    {
        return temp_.path() + QLatin1Char('/') + QString::number(generation_);
    }
    QString folder() const { return configHome() + QLatin1String("/korvanel"); }
    QString file() const { return folder() + QLatin1String("/korvanel.conf"); }
    std::string fileName() const { return file().toStdString(); }

    // Writes the settings file as given, making its folder.
    void writeFile(const QByteArray &content) const;
    // The file's bytes; empty when it cannot be read.
    QByteArray fileContent() const;

    // `content` read as the settings file, in a folder of its own (renew()).
    std::variant<KnownPositions, SettingsError> readContent(const QByteArray &content);
    // The file as it reads back after a write; a failure when it does not read.
    KnownPositions readBack() const;

  private:
    QTemporaryDir temp_;
    int generation_ = 0;
};

// Root reads and writes any file whatever its mode, and CI may run as root: for a test of a
// file korvanel may not read or replace, the thread takes an unprivileged file-system user
// while this lives (the kernel drops root's file capabilities with it). For any other user it
// does nothing, since the modes already apply.
class FilesAsNobody {
  public:
    FilesAsNobody();
    ~FilesAsNobody();
    FilesAsNobody(const FilesAsNobody &) = delete;
    FilesAsNobody &operator=(const FilesAsNobody &) = delete;

  private:
    bool switched_ = false;
};

// Sets a file's mode, failing the test when it cannot.
void setMode(const QString &path, unsigned mode);

} // namespace korvanel::test
