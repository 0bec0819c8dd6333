// Soak of the console's mirroring core with many phones. Sizes come from the
// environment (scripts/soak.sh sets the long form):
//   VAREL_SOAK_PHONES, VAREL_SOAK_PUSHES, VAREL_SOAK_MINUTES,
//   VAREL_SOAK_DISTURB_SECONDS (between disturbances), VAREL_SOAK_REPORT (file
//   for the figures, appended as "key value" lines), VAREL_SOAK_GRID_PORT
//   (first tunnel port: a long run beside other test runs keeps clear of the
//   ports they take from the start of the range).
// Pushes: every file reaches its phone whole (compared byte for byte after a
// pull). Mirroring: after each adb server restart or drop every phone mirrors
// again. Memory is sampled and reported, never judged here.
#include "faultworld.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the variable only when it parses as an integer above zero; unset, non-numeric, zero or
// negative values give the fallback, so "0" for VAREL_SOAK_GRID_PORT (fallback 0) leaves the port
// range untouched.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

// Reads the process's resident memory from the Linux status file; returns -1 when the file cannot
// be opened or has no VmRSS line, and those -1 values end up in the samples.
qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Each figure always goes to the test log; it is appended to the report file only when
// VAREL_SOAK_REPORT is set, and a file that cannot be opened is passed over without an error.
void report(const QString &key, const QString &value)
{
    qInfo().noquote() << "[soak]" << key << value;
    const QString path = qEnvironmentVariable("VAREL_SOAK_REPORT");
    if (path.isEmpty())
        return;
    QFile f(path);
    if (f.open(QIODevice::Append))
        f.write((key + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
}

} // namespace

// Both tests share one simulated world started once in initTestCase, so the mirroring test runs on
// phones that have just taken all the pushes.
class TestSoak : public QObject
{
    Q_OBJECT

    FaultWorld m_world;
    int m_phones = 20;

private slots:
    void initTestCase()
    {
        m_phones = envInt("VAREL_SOAK_PHONES", 20);
        // Only a positive value moves the tunnel ports: the next port becomes the given one, with
        // an upper bound 200 below TunnelPorts::kLastPort.
        if (const int port = envInt("VAREL_SOAK_GRID_PORT", 0); port > 0)
            TunnelPorts::process().setNextPorts(quint16(port), TunnelPorts::kLastPort - 200);
        testsupport::PhoneSimFixture::Options o;
        o.phones = m_phones;
        o.size = QSize(360, 640);
        o.replay = QStringLiteral("auto");
        // Starting many phones takes far longer than the fixture's usual wait, hence two minutes.
        o.startTimeoutMs = 120000;
        // Half an hour of twenty phones' packets would fill the event log,
        // and this process (whose memory is measured) as it reads the log.
        o.extraArgs << QStringLiteral("--no-packet-log");
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
        // More phones than start places: they take turns.
        QVERIFY(m_world.allMirroring(240000));
    }
    void cleanupTestCase() { m_world.stop(); }

    void pushesArriveWhole()
    {
        const int total = envInt("VAREL_SOAK_PUSHES", 1000);
        QTemporaryDir local;
        QVERIFY(local.isValid());
        struct Push {
            int phone;
            QString file;
            QString target;
        };
        // Files go to phones round robin by k % m_phones, so 1000 pushes over 20 phones give each
        // phone 50, phone 3 taking k = 3, 23, 43 and so on.
        QVector<QVector<Push>> queues(m_phones);
        auto *rng = QRandomGenerator::global();
        for (int k = 0; k < total; ++k) {
            const int phone = k % m_phones;
            const QString file = local.filePath(QStringLiteral("f%1.bin").arg(k));
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Sizes from one byte to 600 KiB, across adb's 256 KiB packets.
            QByteArray bytes(1 + int(rng->bounded(600 * 1024)), Qt::Uninitialized);
            for (char &c : bytes)
                c = char(rng->bounded(256));
            f.write(bytes);
            f.close();
            // The target name carries k, so no two pushes write the same file on a phone.
            queues[phone].append({phone, file, QStringLiteral("/sdcard/soak/f%1.bin").arg(k)});
        }

        // reported counts every push that has ended, including those skipped for want of a
        // session; the wait below ends only when it equals total.
        int reported = 0;
        int failed = 0;
        QVector<int> next(m_phones, 0);
        QVector<QMetaObject::Connection> links;
        // Each phone has at most one push in flight: the next one starts from the finished signal
        // of the last, so a phone's pushes run in order. std::function lets the lambda call itself
        // when a session is missing, counting that push as failed and moving on.
        std::function<void(int)> startNext = [&](int phone) {
            if (next[phone] >= queues[phone].size())
                return;
            const Push &p = queues[phone].at(next[phone]++);
            qsc::IDevice *session = qsc::IDeviceManage::getInstance().getDevice(m_world.sim->serial(phone));
            if (!session) {
                ++failed;
                ++reported;
                startNext(phone);
                return;
            }
            session->pushFileRequest(p.file, p.target);
        };
        for (int phone = 0; phone < m_phones; ++phone) {
            qsc::IDevice *session = qsc::IDeviceManage::getInstance().getDevice(m_world.sim->serial(phone));
            QVERIFY(session);
            // The handler captures locals of this method by reference, which is why these
            // connections are cut once all pushes have ended.
            links << connect(session, &qsc::IDevice::fileTransferFinished, this,
                             [&, phone](bool success, bool) {
                                 ++reported;
                                 failed += success ? 0 : 1;
                                 startNext(phone);
                             });
            startNext(phone);
        }
        QTRY_VERIFY_WITH_TIMEOUT(reported == total, 30 * 60 * 1000);
        for (const auto &link : links)
            disconnect(link);

        int lost = 0;
        int corrupted = 0;
        QTemporaryDir pulled;
        // Every target is pulled back into a second directory: a failed pull or an unreadable copy
        // counts as lost, and a byte difference as corrupted.
        for (const QVector<Push> &queue : queues) {
            for (const Push &p : queue) {
                const QString back = pulled.filePath(QFileInfo(p.file).fileName());
                const auto r = m_world.sim->adb({QStringLiteral("-s"), m_world.sim->serial(p.phone),
                                                 QStringLiteral("pull"), p.target, back});
                QFile a(p.file);
                QFile b(back);
                if (!r.ok() || !b.open(QIODevice::ReadOnly)) {
                    ++lost;
                    continue;
                }
                QVERIFY(a.open(QIODevice::ReadOnly));
                if (a.readAll() != b.readAll())
                    ++corrupted;
            }
        }
        // The figures are reported before the comparisons, so a failing run still leaves them in
        // the report.
        report(QStringLiteral("pushes"), QString::number(total));
        report(QStringLiteral("pushes_reported_failed"), QString::number(failed));
        report(QStringLiteral("pushes_lost"), QString::number(lost));
        report(QStringLiteral("pushes_corrupted"), QString::number(corrupted));
        QCOMPARE(failed, 0);
        QCOMPARE(lost, 0);
        QCOMPARE(corrupted, 0);
    }

    void mirrorsThroughRestartsAndDrops()
    {
        const qint64 minutes = envInt("VAREL_SOAK_MINUTES", 30);
        const int disturbEvery = envInt("VAREL_SOAK_DISTURB_SECONDS", 180);
        QElapsedTimer clock;
        clock.start();
        const qint64 end = minutes * 60 * 1000;
        qint64 nextSample = 0;
        qint64 nextDisturb = qint64(disturbEvery) * 1000;
        // -1 marks that no baseline has been taken yet.
        qint64 baseline = -1;
        qint64 peak = 0;
        int disturbances = 0;
        int recovered = 0;
        QVector<qint64> samples;
        while (clock.elapsed() < end) {
            if (clock.elapsed() >= nextSample) {
                const qint64 rss = residentKiB();
                samples << rss;
                peak = qMax(peak, rss);
                // The first minute fills caches and pools; growth counts from there.
                if (baseline < 0 && clock.elapsed() >= qMin<qint64>(60000, end / 2))
                    baseline = rss;
                nextSample += 10000;
            }
            if (clock.elapsed() >= nextDisturb) {
                ++disturbances;
                // The counter is raised first, so the cycle runs drop all, then every third phone,
                // then an adb server kill, and repeats.
                switch (disturbances % 3) {
                case 0: {
                    // The adb server goes; network phones are connected again,
                    // as USB phones would come back to a new server by themselves.
                    m_world.sim->adb({QStringLiteral("kill-server")});
                    QTest::qWait(2000);
                    for (const QString &s : m_world.sim->serials())
                        m_world.sim->adb({QStringLiteral("connect"), s}, 20000);
                    break;
                }
                case 1:
                    QVERIFY(m_world.sim->sendCommand(QStringLiteral("drop all"), 30000));
                    break;
                default:
                    // With 20 phones this drops phones 0, 3, 6, 9, 12, 15 and 18, seven in all.
                    for (int i = 0; i < m_phones; i += 3)
                        QVERIFY(m_world.sim->sendCommand(QStringLiteral("drop %1").arg(i), 30000));
                    break;
                }
                QTest::qWait(3000);
                // Each disturbance may take up to three minutes to recover, on top of the
                // three-second settle above.
                QVERIFY2(m_world.allMirroring(180000),
                         qPrintable(QStringLiteral("after disturbance %1").arg(disturbances)));
                ++recovered;
                // The next interval is counted from the end of recovery, so a slow recovery never
                // makes disturbances follow each other at once.
                nextDisturb = clock.elapsed() + qint64(disturbEvery) * 1000;
            }
            QTest::qWait(500);
        }
        const qint64 last = residentKiB();
        // When the run ended before the baseline moment, the first sample stands in, or the last
        // reading if no sample was taken.
        if (baseline < 0)
            baseline = samples.value(0, last);
        report(QStringLiteral("phones"), QString::number(m_phones));
        report(QStringLiteral("minutes"), QString::number(minutes));
        report(QStringLiteral("disturbances"), QString::number(disturbances));
        report(QStringLiteral("recovered"), QString::number(recovered));
        report(QStringLiteral("rss_first_kib"), QString::number(samples.value(0, -1)));
        report(QStringLiteral("rss_after_first_minute_kib"), QString::number(baseline));
        report(QStringLiteral("rss_middle_kib"), QString::number(samples.value(samples.size() / 2, last)));
        report(QStringLiteral("rss_end_kib"), QString::number(last));
        report(QStringLiteral("rss_peak_kib"), QString::number(peak));
        report(QStringLiteral("rss_growth_after_first_minute_kib"), QString::number(last - baseline));
        QStringList all;
        for (qint64 s : samples)
            all << QString::number(s);
        report(QStringLiteral("rss_samples_kib_every_10s"), all.join(QLatin1Char(',')));
        QCOMPARE(recovered, disturbances);
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
