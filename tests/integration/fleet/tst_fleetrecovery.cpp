// The recovery ladder against the real adb: a simulated phone that stays
// offline gets its reconnect (adb's own commands, in order), then quarantine
// with what was tried; the user's start clears it; a healthy phone beside it
// is never touched. Its vitals are read through the same operations core.
#include "batch/faultdetectviewmodel.h"
#include "fleet/fleetmonitor.h"
#include "mirrorworld.h"
#include "operations/job.h"
#include "operations/operations.h"

#include <QtTest>

class TestFleetRecovery : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;
    std::unique_ptr<operations::Operations> m_operations;
    std::unique_ptr<fleet::FleetMonitor> m_monitor;
    // Every adb command line the monitor's jobs asked for, by phone.
    QHash<QString, QStringList> m_commands;

private slots:
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = 2;
        QVERIFY(m_world.start(o));
        m_operations = std::make_unique<operations::Operations>(m_world.model.get());
        connect(m_operations.get(), &operations::Operations::jobCreated, this, [this](operations::Job *job) {
            connect(job, &operations::Job::stepRequested, this, [this, job](int unit, const operations::Step &step) {
                const QString serial = job->unit(unit).serial;
                QStringList line = step.commandLine(serial);
                // What the phone is asked, without the "-s serial" every line starts with.
                if (line.value(0) == QLatin1String("-s"))
                    line = line.mid(2);
                m_commands[serial] << line.join(' ');
            });
        });
        m_monitor = std::make_unique<fleet::FleetMonitor>(m_world.model.get(), m_operations.get());
        m_monitor->setMirrorManager(m_world.mirror.get());
        m_monitor->setIntervalMs(1000);
        fleet::RecoveryLadder::Settings ladder;
        ladder.stuckAfterMs = 1500;
        ladder.stepWaitMs = 1500;
        m_monitor->setLadderSettings(ladder);
        m_monitor->start();
    }
    void cleanupTestCase()
    {
        m_monitor.reset();
        m_operations.reset();
    }

    void vitalsAreReadThroughTheShell()
    {
        for (int i = 0; i < 2; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_monitor->vitals(m_world.sim->serial(i)).read(), 20000);
        const QStringList asked = m_commands.value(m_world.sim->serial(0));
        QVERIFY(!asked.isEmpty());
        QVERIFY2(asked.first().startsWith("shell dumpsys battery;"), qPrintable(asked.first()));
        // Seen from the phone: one shell command a reading, not one per figure.
        QVERIFY(m_world.sim->waitForEvent(
            0, QStringLiteral("shell"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("command")).toString().contains(QLatin1String("df /data /sdcard"));
            },
            5000));
    }

    void stuckOfflinePhoneClimbsTheLadderToQuarantine()
    {
        const QString stuck = m_world.sim->serial(1);
        const QString fine = m_world.sim->serial(0);
        QSignalSpy steps(m_monitor.get(), &fleet::FleetMonitor::recoveryStep);
        QVERIFY(m_world.sim->setFault(1, QStringLiteral("offline"), true));
        QVERIFY(m_world.waitForState(1, QmlDevice::Offline, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(m_monitor->needsAttention(stuck), 40000);

        // A network phone: its transport dropped and made again, then quarantine.
        QStringList ladder;
        for (const QString &line : m_commands.value(stuck))
            if (!line.startsWith(QLatin1String("shell ")))
                ladder << line;
        QCOMPARE(ladder, (QStringList{"disconnect " + stuck, "connect " + stuck}));
        QCOMPARE(steps.count(), 2);
        QCOMPARE(steps.at(0).at(2).toString(), QStringLiteral("reconnect"));
        QCOMPARE(steps.at(1).at(2).toString(), QStringLiteral("quarantine"));
        QCOMPARE(m_monitor->recoverySteps(stuck), 1);
        const QString text = m_monitor->recoveryText(stuck);
        QVERIFY2(text.startsWith(QLatin1String("reconnect ")) && text.contains(QLatin1String("quarantine ")),
                 qPrintable(text));
        QCOMPARE(m_monitor->needsAttentionCount(), 1);
        // The fault window puts it first and says so, with the steps it took.
        FaultDetectViewModel table(m_world.model.get());
        table.setFleetMonitor(m_monitor.get());
        table.updateDeviceList();
        QCOMPARE(table.data(table.index(0), FaultDetectViewModel::DeviceSerialRole).toString(), stuck);
        QVERIFY(table.data(table.index(0), FaultDetectViewModel::NeedsAttentionRole).toBool());
        QCOMPARE(table.data(table.index(0), FaultDetectViewModel::RecoveryStepsRole).toInt(), 1);
        QVERIFY(!table.data(table.index(1), FaultDetectViewModel::NeedsAttentionRole).toBool());

        // Quarantined: no more steps however long it stays stuck.
        QTest::qWait(3500);
        QCOMPARE(steps.count(), 2);
        // The healthy phone beside it was only read.
        for (const QString &line : m_commands.value(fine))
            QVERIFY2(line.startsWith(QLatin1String("shell ")), qPrintable(line));
    }

    void usersStartClearsTheQuarantine()
    {
        const QString stuck = m_world.sim->serial(1);
        QVERIFY(m_monitor->needsAttention(stuck));
        QSignalSpy steps(m_monitor.get(), &fleet::FleetMonitor::recoveryStep);
        m_world.mirror->startMirror(stuck, true);
        QVERIFY(!m_monitor->needsAttention(stuck));
        QVERIFY(m_monitor->recoveryText(stuck).isEmpty());
        // Still offline: the ladder starts again from its first step.
        QTRY_VERIFY_WITH_TIMEOUT(steps.count() >= 1, 20000);
        QCOMPARE(steps.first().at(2).toString(), QStringLiteral("reconnect"));
        // The phone answers again: healthy clears what the ladder held.
        QVERIFY(m_world.sim->setFault(1, QStringLiteral("offline"), false));
        QVERIFY(m_world.waitForState(1, QmlDevice::Connected, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(m_monitor->recoveryText(stuck).isEmpty(), 10000);
        QVERIFY(!m_monitor->needsAttention(stuck));
    }
};

QTEST_GUILESS_MAIN(TestFleetRecovery)
#include "tst_fleetrecovery.moc"
