// Copies the fake adb script into a temporary folder, executable, and points
// VRSCRCPY_ADB_PATH at it before anything resolves the adb path.
#pragma once

#include <QFile>
#include <QTemporaryDir>

inline QString installFakeAdb(QTemporaryDir &dir)
{
    const QString path = dir.filePath("adb");
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(VAREL_FAKE_ADB_SCRIPT), path))
        return QString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("VRSCRCPY_ADB_PATH", path.toLocal8Bit());
    return path;
}
