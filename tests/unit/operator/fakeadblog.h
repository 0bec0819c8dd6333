// The scripted adb's call log for one test: every call's arguments, one line
// each; the device scanner's own listings are left out.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

struct FakeAdbLog
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("adb.log"));

    FakeAdbLog() { qputenv("FAKE_ADB_LOG", path.toUtf8()); }
    void clear() { QFile::remove(path); }
    // Calls naming a phone ("-s SERIAL ..."), in order.
    QStringList deviceCalls() const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("-s ")))
                out << line;
        }
        return out;
    }
};
