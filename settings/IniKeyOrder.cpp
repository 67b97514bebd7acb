#include "IniKeyOrder.h"

namespace korvanel {

QStringList keysInFileOrder(const QByteArray &content, const QString &section)
{
    QStringList keys;
    bool inSection = false;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed(); // also drops the '\r' of CRLF lines
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QByteArray name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = QString::fromUtf8(name) == section;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals).trimmed());
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

} // namespace korvanel
