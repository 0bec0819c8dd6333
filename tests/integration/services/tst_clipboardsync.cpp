// The clipboard sync document (component/ClipboardSync.qml) with the real
// command service, adb and simulated phones: the phone's clipboard reaches the
// computer's, the event loop is never held while a slow phone answers, one
// phone never has two reads out, and a phone that goes while its read is out
// is skipped and read again once it is back.
#include "appidentity.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

using testsupport::PhoneSimFixture;

namespace {
constexpr int kSlowPhone = 0;
constexpr int kHealthyPhone = 1;
constexpr int kSlowShellMs = 2500;
} // namespace

class TestClipboardSync : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    std::unique_ptr<AdbCommandBridge> m_bridge;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_sync;

    // Times (ms) at which the phone answered "dumpsys clipboard", in order.
    QVector<qint64> clipboardReads(int phone) const
    {
        QVector<qint64> at;
        for (const QJsonObject &e : m_sim->events(phone, QStringLiteral("shell"))) {
            if (e.value(QStringLiteral("command")).toString().contains(QLatin1String("dumpsys clipboard")))
                at << qint64(e.value(QStringLiteral("t")).toDouble() / 1000);
        }
        std::sort(at.begin(), at.end());
        return at;
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        PhoneSimFixture::Options o;
        o.phones = 2;
        o.perPhone[kSlowPhone].faults << QStringLiteral("slow-shell=%1").arg(kSlowShellMs);
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        // The service's adb children inherit this process's environment.
        m_sim->useAdbEnvironmentHere();
        m_bridge = std::make_unique<AdbCommandBridge>();
        qmlRegisterSingletonInstance("VarelGroupControl", 1, 0, "AdbCommandBridge", m_bridge.get());
        m_engine = std::make_unique<QQmlEngine>();
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick 2.15\n"
                          "ClipboardSync {\n"
                          "    property string serialsText: \"\"\n"
                          "    selectedSerials: function () { return serialsText ? serialsText.split(\",\") : [] }\n"
                          "}\n",
                          QUrl::fromLocalFile(QStringLiteral(VAREL_SOURCE_DIR "/src/qml/component/Test.qml")));
        m_sync.reset(component.create());
        QVERIFY2(m_sync, qPrintable(component.errorString()));
    }
    void cleanupTestCase()
    {
        m_sync.reset();
        m_engine.reset();
        m_bridge.reset();
        m_sim.reset();
    }
    void cleanup() { m_sync->setProperty("active", false); }

    void phoneClipboardReachesComputer_data()
    {
        QTest::addColumn<int>("phone");
        QTest::addColumn<bool>("goneWhileReading");
        QTest::newRow("healthy phone") << kHealthyPhone << false;
        QTest::newRow("slow phone") << kSlowPhone << false;
        QTest::newRow("slow phone gone while its read is out") << kSlowPhone << true;
    }
    void phoneClipboardReachesComputer()
    {
        QFETCH(int, phone);
        QFETCH(bool, goneWhileReading);
        const QString text = QStringLiteral("clip-%1").arg(QTest::currentDataTag()).replace(' ', '_');
        QVERIFY(m_sim->sendCommand(QStringLiteral("clipboard %1 %2").arg(phone).arg(text)));
        QGuiApplication::clipboard()->setText(QString());
        m_sync->setProperty("lastClipboardText", QString());
        m_sync->setProperty("serialsText", m_sim->serial(phone));
        const int readsBefore = clipboardReads(phone).size();

        // Ticks of the event loop: a read that waited on the phone would hold them.
        QTimer beat;
        QElapsedTimer sinceBeat;
        qint64 longestGapMs = 0;
        connect(&beat, &QTimer::timeout, [&] { longestGapMs = qMax(longestGapMs, sinceBeat.restart()); });
        beat.start(20);
        sinceBeat.start();
        m_sync->setProperty("active", true);

        if (goneWhileReading) {
            // The first read goes out after 1.2 s and is answered 2.5 s later.
            QTest::qWait(2000);
            QVERIFY(m_sim->setFault(phone, QStringLiteral("drop-adb"), true));
            QTest::qWait(4000);
            QCOMPARE(QGuiApplication::clipboard()->text(), QString());
            QVERIFY(m_sim->setFault(phone, QStringLiteral("drop-adb"), false));
        }
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), text, 40000);
        // A few more rounds: the same text is not copied again, reads go on.
        QTest::qWait(5000);
        m_sync->setProperty("active", false);
        beat.stop();
        QCOMPARE(m_sync->property("lastClipboardText").toString(), text);
        QVERIFY2(longestGapMs < 1000, qPrintable(QStringLiteral("event loop held %1 ms").arg(longestGapMs)));

        const QVector<qint64> reads = clipboardReads(phone).mid(readsBefore);
        QVERIFY(reads.size() >= 2);
        if (phone == kSlowPhone) {
            // One read at a time: each answer came a whole slow answer after the one before.
            for (int i = 1; i < reads.size(); ++i)
                QVERIFY2(reads.at(i) - reads.at(i - 1) >= kSlowShellMs - 300,
                         qPrintable(QStringLiteral("answers %1 ms apart").arg(reads.at(i) - reads.at(i - 1))));
        }
    }
};

QTEST_MAIN(TestClipboardSync)
#include "tst_clipboardsync.moc"
