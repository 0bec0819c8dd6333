// Where adb lives: a search that found nothing is made again next time (adb
// installed after the console started is found at "Check again"), and a path
// found earlier is searched again once its file has gone. The device scan and
// the command service run the same adb as the sessions at every step: two adb
// of different versions would kill each other's server.
#include "adbprocessimpl.h"
#include "discovery/devicemanager.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool makeProgram(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

// The path the sessions get, and the scan the same one ("adb" when none is found).
#define COMPARE_ADB(expected)                                                                                          \
    do {                                                                                                               \
        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), expected);                                                         \
        QCOMPARE(DeviceManager::adbPath(), QString(expected).isEmpty() ? QStringLiteral("adb") : QString(expected));   \
    } while (false)

class TestAdbPath : public QObject
{
    Q_OBJECT

private slots:
    void searchFollowsTheFiles()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("later")));
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("onpath")));
        const QString later = home.filePath(QStringLiteral("later/adb"));
        const QString onPath = home.filePath(QStringLiteral("onpath/adb"));
        qputenv("VRSCRCPY_ADB_PATH", later.toLocal8Bit());
        qputenv("PATH", home.filePath(QStringLiteral("onpath")).toLocal8Bit());

        COMPARE_ADB(QString());
        // Installed after the first look: found at the next one.
        QVERIFY(makeProgram(later));
        COMPARE_ADB(later);
        COMPARE_ADB(later);
        // Gone again, and another adb on the search path: that one.
        QVERIFY(QFile::remove(later));
        QVERIFY(makeProgram(onPath));
        COMPARE_ADB(onPath);
        // A new override comes first at once.
        const QString chosen = home.filePath(QStringLiteral("chosen-adb"));
        QVERIFY(makeProgram(chosen));
        qsc::AdbProcessImpl::setAdbPathOverride(chosen);
        COMPARE_ADB(chosen);
        QVERIFY(QFile::remove(chosen));
        QVERIFY(QFile::remove(onPath));
        COMPARE_ADB(QString());
        qsc::AdbProcessImpl::setAdbPathOverride(QString());
    }
};

QTEST_GUILESS_MAIN(TestAdbPath)
#include "tst_adbpath.moc"
