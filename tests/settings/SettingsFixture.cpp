#include "SettingsFixture.h"

#include "SettingsFile.h"
#include "SettingsWords.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvanel::test {

namespace {

void failOnWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        ADD_FAILURE() << "Qt said: " << message.toStdString();
}

constexpr uid_t NobodyId = 65534;

} // namespace

void SettingsFixture::SetUp()
{
    ASSERT_TRUE(temp_.isValid());
    // Permissions tests read as another user, who must be able to go through.
    setMode(temp_.path(), 0755);
    qInstallMessageHandler(failOnWarning);
}

void SettingsFixture::TearDown()
{
    qInstallMessageHandler(nullptr);
}

void SettingsFixture::writeFile(const QByteArray &content) const
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    QFile out(file());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(out.write(content), content.size());
}

QByteArray SettingsFixture::fileContent() const
{
    QFile in(file());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

std::variant<KnownPositions, SettingsError> SettingsFixture::readContent(const QByteArray &content)
{
    renew();
    writeFile(content);
    return readKnownPositions(file());
}

KnownPositions SettingsFixture::readBack() const
{
    const auto result = readKnownPositions(file());
    if (const auto *error = std::get_if<SettingsError>(&result))
        ADD_FAILURE() << settingsErrorText(*error);
    return std::holds_alternative<KnownPositions>(result) ? std::get<KnownPositions>(result)
                                                          : KnownPositions{};
}

FilesAsNobody::FilesAsNobody()
{
    if (geteuid() != 0)
        return;
    // setfsuid reports the previous value, never an error: ask again to see that it took.
    setfsgid(NobodyId);
    setfsuid(NobodyId);
    switched_ = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == NobodyId;
    EXPECT_TRUE(switched_) << "could not take the file-system user " << NobodyId;
}

FilesAsNobody::~FilesAsNobody()
{
    if (!switched_)
        return;
    setfsuid(0);
    setfsgid(0);
}

void setMode(const QString &path, unsigned mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)), 0)
        << path.toStdString();
}

} // namespace korvanel::test
