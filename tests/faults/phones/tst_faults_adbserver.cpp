// The adb server killed while every phone mirrors: the console's next scan
// starts a server again (as adb's own client does), the phones come back and
// every one mirrors again, with no help from the user.
#include "faultworld.h"

#include <QtTest>

class TestFaultsAdbServer : public QObject
{
    Q_OBJECT

    FaultWorld m_world;
    static constexpr int kPhones = 3;

private slots:
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = kPhones;
        o.emulator = true;
        o.size = QSize(360, 640);
        o.replay = QStringLiteral("auto");
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
        QVERIFY(m_world.allMirroring());
    }
    void cleanupTestCase() { m_world.stop(); }

    void serverKilledMidMirroring_data()
    {
        QTest::addColumn<int>("rounds");
        QTest::newRow("once") << 1;
        QTest::newRow("twice in a row") << 2;
    }
    void serverKilledMidMirroring()
    {
        QFETCH(int, rounds);
        for (int round = 0; round < rounds; ++round) {
            QVERIFY(m_world.allMirroring(60000));
            QVector<int> starts;
            for (int i = 0; i < kPhones; ++i)
                starts << m_world.serverStarts(i);
            m_world.longestGapMs = 0;
            QVERIFY(m_world.sim->adb({QStringLiteral("kill-server")}).started);
            // Every session ran through the server: each ends and starts anew.
            for (int i = 0; i < kPhones; ++i)
                QTRY_VERIFY_WITH_TIMEOUT(m_world.serverStarts(i) > starts.at(i), 60000);
            QVERIFY(m_world.allMirroring(60000));
            QVERIFY2(m_world.longestGapMs < 10000, qPrintable(QString::number(m_world.longestGapMs)));
            QCOMPARE(m_world.model->rowCount(), kPhones);
        }
    }
};

QTEST_MAIN(TestFaultsAdbServer)
#include "tst_faults_adbserver.moc"
