/*
 * Keeps the last result of the reader, error or not, and calls the reader again only when the
 * file's stamp differs or cannot be taken.
 */
#include "SettingsCache.h"

#include "SettingsPath.h"

#include <cerrno>
#include <sys/stat.h>

namespace korvanel {

// The error is a placeholder: stamp_ starts empty, so the first read() replaces it.
SettingsCache::SettingsCache(QProcessEnvironment environment, Reader reader)
    : environment_(std::move(environment)), reader_(std::move(reader)), read_(SettingsError{})
{
}

const std::variant<KnownPositionsFile, SettingsError> &SettingsCache::read()
{
    const std::optional<Stamp> now = stampNow();
    if (!now || now != stamp_) {
        read_ = reader_(environment_);
        // A file changed while it was read is read again next time.
        stamp_ = now == stampNow() ? now : std::nullopt;
    }
    return read_;
}

std::optional<SettingsCache::Stamp> SettingsCache::stampNow() const
{
    const auto path = settingsFilePath(environment_);
    if (!std::holds_alternative<QString>(path))
        return std::nullopt;
    Stamp stamp;
    stamp.path = std::get<QString>(path);
    struct stat info {};
    // A missing file still gets a stamp, with exists false, so its absence is cached too. Other
    // stat failures give none, which makes each read() call the reader.
    if (::stat(pathBytes(stamp.path).constData(), &info) != 0)
        return errno == ENOENT ? std::optional<Stamp>(stamp) : std::nullopt;
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec;
    stamp.changed = info.st_ctim.tv_sec * 1'000'000'000LL + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace korvanel
