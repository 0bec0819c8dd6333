// Where adb lives: a search that found nothing is made again next time (adb
// installed after the console started is found at "Check again"), and a path
// found earlier is searched again once its file has gone.
#include "adbprocessimpl.h"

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

        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), QString());
        // Installed after the first look: found at the next one.
        QVERIFY(makeProgram(later));
        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), later);
        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), later);
        // Gone again, and another adb on the search path: that one.
        QVERIFY(QFile::remove(later));
        QVERIFY(makeProgram(onPath));
        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), onPath);
        // A new override comes first at once.
        const QString chosen = home.filePath(QStringLiteral("chosen-adb"));
        QVERIFY(makeProgram(chosen));
        qsc::AdbProcessImpl::setAdbPathOverride(chosen);
        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), chosen);
        QVERIFY(QFile::remove(chosen));
        QVERIFY(QFile::remove(onPath));
        QCOMPARE(qsc::AdbProcessImpl::getAdbPath(), QString());
        qsc::AdbProcessImpl::setAdbPathOverride(QString());
    }
};

QTEST_GUILESS_MAIN(TestAdbPath)
#include "tst_adbpath.moc"
