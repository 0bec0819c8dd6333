// The log reader against a scripted adb whose logcat is cut mid-line by a
// drop: the cut line is shown once, whole, when the phone is back, and as it
// was when the reader stops before that.
#include "logs/logreader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char *const kLine1 = "12-17 10:00:00.001  100  100 I tag: line 1";
const char *const kLine2 = "12-17 10:00:00.002  100  100 I tag: line 2";
const char *const kLine3 = "12-17 10:00:00.002  100  100 I tag: line 3";
const char *const kLine4 = "12-17 10:00:00.003  100  100 I tag: line 4";

// The first logcat prints two lines and half of the third, then the phone
// drops; `back` says whether wait-for-device ever returns. A logcat from the
// last time on (-T) prints from the second line on, and stays.
QString writeAdb(const QTemporaryDir &dir, bool back)
{
    const QString path = dir.filePath(QStringLiteral("adb"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    const QString third = QString::fromLatin1(kLine3);
    f.write(QStringLiteral("#!/bin/sh\n"
                           "case \"$*\" in\n"
                           "  *wait-for-device*) %1 ;;\n"
                           "  *' -T '*) printf '%2\\n%3\\n%4\\n'; exec sleep 30 ;;\n"
                           "  *) printf '%5\\n%2\\n%6'; exit 1 ;;\n"
                           "esac\n")
                .arg(back ? QStringLiteral("exit 0") : QStringLiteral("exec sleep 30"), QLatin1String(kLine2),
                     third, QLatin1String(kLine4), QLatin1String(kLine1), third.left(third.size() - 3))
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestLogReader : public QObject
{
    Q_OBJECT

private slots:
    void cutLineShownOnce_data()
    {
        QTest::addColumn<bool>("back");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("phone back") << true
                                    << QStringList{kLine1, kLine2, kLine3, kLine4};
        QTest::newRow("stopped while away")
            << false << QStringList{kLine1, kLine2, QString::fromLatin1(kLine3).chopped(3)};
    }
    void cutLineShownOnce()
    {
        QFETCH(bool, back);
        QFETCH(QStringList, shown);
        QTemporaryDir dir;
        const QString adb = writeAdb(dir, back);
        QVERIFY(!adb.isEmpty());
        logs::LogReader reader(adb, QStringLiteral("phone1"));
        QStringList texts;
        connect(&reader, &logs::LogReader::linesRead, this, [&texts](const logs::LogLines &lines) {
            for (const logs::LogLine &line : lines)
                texts << line.text;
        });
        QSignalSpy states(&reader, &logs::LogReader::stateChanged);
        reader.start();
        QTRY_VERIFY(std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &s) {
            return s.at(0).toInt() == int(logs::LogReader::Lost);
        }));
        if (back)
            QTRY_COMPARE_WITH_TIMEOUT(texts.size(), shown.size(), 10000);
        else
            QTest::qWait(300);
        reader.stop();
        QCOMPARE(texts, shown);
    }
};

QTEST_GUILESS_MAIN(TestLogReader)
#include "tst_logreader.moc"
