// What the scripted adb of the unit tests (fake_adb.sh) was asked, one call a
// line, read from the log file the test points FAKE_ADB_LOG at.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QStringList fakeAdbCalls(const QString &logPath)
{
    QFile f(logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace testsupport
