// The LAN scan's stored ranges, its validity rule and a real scan of loopback
// endpoints (127.0.0.0/8 only): listeners found once, the probe bound, progress
// before the end, the time-out of a silent endpoint, and stopping.
#include "appidentity.h"
#include "discovery/scanwifibridge.h"

#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads the persisted list straight from the settings store, so tests check what was saved rather
// than what the model holds. The expected strings show each entry as pipe-separated id, start
// address, stop address, start port, stop port and selected flag.
QStringList storedRanges()
{
    return QSettings().value(QStringLiteral("VarelConfig/scanWifiIpRanges")).toStringList();
}

// A listener that never accepts and whose queue is full: connection attempts get no answer.
class SilentListener
{
public:
    // Uses a raw POSIX socket so the backlog can be set to 0 and nothing ever calls accept.
    // Returns false if socket, bind or listen fails. The address must be a dotted IPv4 literal.
    bool listen(const char *address, quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &sa.sin_addr);
        // The descriptor is stored before bind and listen, so the destructor still closes it when
        // either of them fails here.
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 || ::listen(m_fd, 0) != 0)
            return false;
        // Fill the accept queue so later handshakes are dropped.
        for (int i = 0; i < 2; ++i) {
            auto *s = new QTcpSocket;
            s->connectToHost(QString::fromLatin1(address), port);
            // Each filler waits at most 300 ms. A filler is kept in the list whether or not it
            // connected.
            s->waitForConnected(300);
            m_fillers.emplace_back(s);
        }
        return true;
    }
    // The body closes the listening socket first. The fillers in m_fillers are destroyed
    // afterwards, as members are torn down after the destructor body runs.
    ~SilentListener()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd = -1;
    // Owns the filler clients so they stay connected, and keep the queue full, for as long as the
    // listener exists.
    std::vector<std::unique_ptr<QTcpSocket>> m_fillers;
};

} // namespace

// Each slot builds its own ScanWifiBridge. init() clears the settings first, so ranges saved by
// one slot are never loaded by the next.
class TestScanWifi : public QObject
{
    Q_OBJECT

    QList<std::shared_ptr<QTcpServer>> m_listeners;
    // First port of the block claimed by listenOnThree. The other two listeners sit on m_base + 1
    // and m_base + 2.
    quint16 m_base = 0;

    // Three consecutive ports free on 127.0.0.1, 127.0.0.7 and 127.0.0.40.
    bool listenOnThree()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0))
                return false;
            const quint16 base = probe.serverPort();
            probe.close();
            // Bases above 65000 are skipped so that base + 2 cannot pass 65535 and wrap in the
            // quint16 cast. For example, 65534 + 2 would become 0.
            if (base > 65000)
                continue;
            // The list is the only owner of these servers, so clearing it destroys the servers
            // from a failed try and frees their ports.
            m_listeners.clear();
            const QList<QPair<QString, quint16>> wanted{
                {"127.0.0.1", base}, {"127.0.0.7", quint16(base + 1)}, {"127.0.0.40", quint16(base + 2)}};
            bool ok = true;
            for (const auto &w : wanted) {
                auto server = std::make_shared<QTcpServer>();
                // Once one listen fails, `ok &&` short-circuits, so the later servers are created
                // but never listen. They are still appended and are dropped on the next try.
                ok = ok && server->listen(QHostAddress(w.first), w.second);
                m_listeners << server;
            }
            if (ok) {
                m_base = base;
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase() { appidentity::apply(); }
    void init() { QSettings().clear(); }

    void rangesAreStored()
    {
        ScanWifiBridge scan;
        QSignalSpy any(&scan, &ScanWifiBridge::signalSelectedIpRangeChanged);
        QSignalSpy all(&scan, &ScanWifiBridge::signalSelectedAllIpRangeChanged);
        // Both adds leave every range selected, yet each spy sees only one emission. The signals
        // therefore fire when the aggregate state changes, not on every add.
        scan.addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.9"), QStringLiteral("5555"),
                        QStringLiteral("5557"));
        // The unreadable address text is stored as given, while the non-numeric port "x" is stored
        // as 0. The ids run 1 then 2.
        scan.addIpRange(QStringLiteral("127.1.0.1"), QStringLiteral("not an address"), QStringLiteral("x"),
                        QStringLiteral("6000"));
        QCOMPARE(storedRanges(),
                 (QStringList{"1|127.0.0.1|127.0.0.9|5555|5557|1", "2|127.1.0.1|not an address|0|6000|1"}));
        QVERIFY(scan.selectedIpRange() && scan.selectedAllIpRange());
        QCOMPARE(any.count(), 1);
        QCOMPARE(all.count(), 1);

        QSignalSpy rowChanged(&scan, &QAbstractItemModel::dataChanged);
        // Unchecking row 1 emits one dataChanged. A write to StartIpRole, by contrast, is refused.
        QVERIFY(scan.setData(scan.index(1), false, ScanWifiBridge::SelectRole));
        QCOMPARE(rowChanged.count(), 1);
        QVERIFY(!scan.setData(scan.index(1), QStringLiteral("x"), ScanWifiBridge::StartIpRole));
        // selectedIpRange stays true while any range is selected. selectedAllIpRange holds only
        // while every range is.
        QVERIFY(scan.selectedIpRange() && !scan.selectedAllIpRange());
        QCOMPARE(all.last().first().toBool(), false);
        // selectIpRange takes an id, not a row. Id 1 is the first range, so no range is left
        // selected.
        scan.selectIpRange(1, false);
        QVERIFY(!scan.selectedIpRange());
        scan.selectAllIpRange(true);
        QVERIFY(scan.selectedAllIpRange());
        // removeIpRange also takes id 1. The remaining row keeps id 2 and is not renumbered.
        scan.removeIpRange(1);
        QCOMPARE(storedRanges(), QStringList{"2|127.1.0.1|not an address|0|6000|1"});
        QCOMPARE(scan.data(scan.index(0), ScanWifiBridge::IpRangeIdRole).toInt(), 2);
        QCOMPARE(scan.roleNames().value(ScanWifiBridge::SelectRole), QByteArray("select"));
    }

    void loadsStoredRanges()
    {
        // Four entries: one well formed, one with too few fields, one whose number fields do not
        // parse, and one with an extra trailing field.
        QSettings().setValue(QStringLiteral("VarelConfig/scanWifiIpRanges"),
                             QStringList{"4|127.0.0.1|127.0.0.2|5555|5555|1", "short|1|2", "x|a|b|p|q|true",
                                         "9|127.0.0.3|127.0.0.3|1|2|1|extra"});
        ScanWifiBridge scan;
        // The short entry is dropped. "x|a|b|p|q|true" is kept with id 0, start port 0 and
        // unselected, so the text "true" does not count as selected.
        QCOMPARE(scan.rowCount(), 3);
        QCOMPARE(scan.ranges().at(1).id, 0);
        QCOMPARE(scan.ranges().at(1).startPort, 0);
        QCOMPARE(scan.ranges().at(1).selected, false);
        // The first and third rows are selected and the middle one is not, giving "some but not
        // all".
        QVERIFY(scan.selectedIpRange() && !scan.selectedAllIpRange());
        scan.addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"), QStringLiteral("1"),
                        QStringLiteral("1"));
        // The new id is 10, one past the largest stored id 9, not one past the row count.
        QCOMPARE(scan.ranges().last().id, 10);
    }

    void validity_data()
    {
        // Each row string is split on spaces. A fifth word unselects that range right after it is
        // added.
        QTest::addColumn<QStringList>("ranges"); // "start stop startPort stopPort [off]"
        QTest::addColumn<bool>("valid");
        // These three rows place the bound on addresses times ports. 1020 and 1024 pass, while
        // 1280 fails.
        QTest::newRow("255 addresses x 4 ports = 1020") << QStringList{"127.0.0.1 127.0.0.255 5555 5558"} << true;
        QTest::newRow("256 x 4 = 1024") << QStringList{"127.0.0.0 127.0.0.255 5555 5558"} << true;
        QTest::newRow("256 x 5 = 1280") << QStringList{"127.0.0.0 127.0.0.255 5555 5559"} << false;
        QTest::newRow("two ranges over the bound")
            << QStringList{"127.0.0.0 127.0.0.255 5555 5558", "127.0.1.1 127.0.1.1 5555 5555"} << false;
        // About 2^32 addresses times 65535 ports must stay invalid. The product must not wrap into
        // a small count that passes.
        QTest::newRow("whole space does not wrap") << QStringList{"0.0.0.1 255.255.255.255 1 65535"} << false;
        // One selected range with its stop below its start makes the whole set invalid, even next
        // to a good range.
        QTest::newRow("stop below start spoils all")
            << QStringList{"127.0.0.9 127.0.0.1 5555 5555", "127.0.0.1 127.0.0.2 5555 5555"} << false;
        QTest::newRow("stop port below start") << QStringList{"127.0.0.1 127.0.0.2 5556 5555"} << false;
        QTest::newRow("bad address") << QStringList{"127.0.0.256 127.0.0.2 5555 5555"} << false;
        // An unselected range is not checked at all. The next row shows that at least one selected
        // range is still required.
        QTest::newRow("unselected bad range ignored")
            << QStringList{"junk junk 1 1 off", "127.0.0.1 127.0.0.1 5555 5555"} << true;
        QTest::newRow("nothing selected") << QStringList{"127.0.0.1 127.0.0.1 5555 5555 off"} << false;
    }
    void validity()
    {
        QFETCH(QStringList, ranges);
        QFETCH(bool, valid);
        ScanWifiBridge scan;
        for (const QString &r : ranges) {
            const QStringList f = r.split(' ');
            scan.addIpRange(f[0], f[1], f[2], f[3]);
            if (f.size() > 4)
                scan.selectIpRange(scan.ranges().last().id, false);
        }
        QCOMPARE(scan.selectIpRangeIsValid(), valid);
    }

    void addressConversion()
    {
        // 127 fills the top byte as 0x7f and 40 the lowest byte as 0x28, giving 0x7f000028.
        QCOMPARE(ScanWifiBridge::ipToNum(QStringLiteral("127.0.0.40")), 0x7f000028u);
        QCOMPARE(ScanWifiBridge::numToIp(0x7f000028u), QStringLiteral("127.0.0.40"));
        // Covers too few parts, too many parts, an empty part, a negative part, non-numeric text
        // and the empty string. Each one maps to 0.
        for (const char *bad : {"127.0.0", "127.0.0.1.2", "127..0.1", "127.0.0.-1", "a.b.c.d", ""})
            QCOMPARE(ScanWifiBridge::ipToNum(QString::fromLatin1(bad)), 0u);
    }

    void scansLoopbackEndpoints()
    {
        QVERIFY(listenOnThree());
        const QString p0 = QString::number(m_base), p2 = QString::number(m_base + 2);
        ScanWifiBridge scan;
        // 127.0.0.1..127.0.0.40 is 40 addresses. Times the 3 ports m_base..m_base+2, that makes
        // 120 probes.
        scan.addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.40"), p0, p2);
        scan.addIpRange(QStringLiteral("127.0.0.9"), QStringLiteral("127.0.0.2"), p0, p2); // contributes nothing
        const int total = 40 * 3;

        QStringList found;
        QList<int> progress;
        int maxInFlight = 0;
        bool finishedAfterAll = false;
        connect(&scan, &ScanWifiBridge::wifiDeviceFound, this,
                [&](const QString &ip, int port) { found << QStringLiteral("%1:%2").arg(ip).arg(port); });
        connect(&scan, &ScanWifiBridge::signalScanWifiProgress, this, [&](int done, int all) {
            QCOMPARE(all, total);
            progress << done;
            // The in-flight count is sampled at each progress step to check that the concurrency
            // cap held throughout.
            maxInFlight = std::max(maxInFlight, scan.probesInFlight());
        });
        connect(&scan, &ScanWifiBridge::signalScanWifiFinished, this,
                [&] { finishedAfterAll = !progress.isEmpty() && progress.last() == total; });
        QSignalSpy started(&scan, &ScanWifiBridge::signalScanWifiStarted);
        QSignalSpy finished(&scan, &ScanWifiBridge::signalScanWifiFinished);

        scan.startScanWifi();
        // The pool fills to kMaxProbes at once. This holds only while the 120 targets are at least
        // kMaxProbes.
        QCOMPARE(scan.probesInFlight(), ScanWifiBridge::kMaxProbes);
        scan.startScanWifi(); // already scanning: ignored
        QCOMPARE(started.count(), 1);
        // The started signal carries the target count.
        QCOMPARE(started.first().first().toInt(), total);
        QVERIFY(finished.wait(20000));
        QVERIFY(finishedAfterAll);
        QVERIFY(maxInFlight <= ScanWifiBridge::kMaxProbes);
        // One progress signal arrives per probe.
        QCOMPARE(progress.size(), total);

        // Other loopback listeners on the host may also be found. So only these three endpoints
        // are required, each exactly once, and the whole list is checked for duplicates.
        const QStringList ours{"127.0.0.1:" + p0, QStringLiteral("127.0.0.7:%1").arg(m_base + 1), "127.0.0.40:" + p2};
        for (const QString &endpoint : ours)
            QCOMPARE(found.count(endpoint), 1);
        QCOMPARE(QSet<QString>(found.begin(), found.end()).size(), found.size());
        // The finished signal carries the number of devices found.
        QCOMPARE(finished.first().first().toInt(), found.size());
        QVERIFY(!scan.isScanning());
        QCOMPARE(scan.probesInFlight(), 0);
    }

    void silentEndpointTimesOut()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        const quint16 port = probe.serverPort();
        probe.close();
        SilentListener silent;
        QVERIFY(silent.listen("127.0.0.3", port));

        ScanWifiBridge scan;
        scan.addIpRange(QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.3"), QString::number(port),
                        QString::number(port));
        QSignalSpy found(&scan, &ScanWifiBridge::wifiDeviceFound);
        QSignalSpy finished(&scan, &ScanWifiBridge::signalScanWifiFinished);
        QElapsedTimer clock;
        clock.start();
        scan.startScanWifi();
        QVERIFY(finished.wait(5000));
        QCOMPARE(found.count(), 0);
        // A probe that times out is not reported as a device.
        QCOMPARE(finished.first().first().toInt(), 0);
        // Ended by the probe's own time-out, not by an answer.
        QVERIFY(clock.elapsed() >= ScanWifiBridge::kProbeTimeoutMs - 50);
    }

    void stopEmitsNoFinishAndRestartScansAfresh()
    {
        QVERIFY(listenOnThree());
        ScanWifiBridge scan;
        scan.addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.40"), QString::number(m_base),
                        QString::number(m_base + 2));
        QSignalSpy finished(&scan, &ScanWifiBridge::signalScanWifiFinished);
        QSignalSpy progress(&scan, &ScanWifiBridge::signalScanWifiProgress);
        scan.startScanWifi();
        // Waits for the first progress step, so the stop lands in the middle of the scan.
        QVERIFY(progress.wait(5000));
        scan.stopScanWifi();
        QVERIFY(!scan.isScanning());
        // Stopping drops every in-flight probe at once.
        QCOMPARE(scan.probesInFlight(), 0);
        const int afterStop = progress.count();
        // Longer than a probe's time-out: nothing of the stopped scan may still report.
        QTest::qWait(ScanWifiBridge::kProbeTimeoutMs + 400);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(progress.count(), afterStop);

        QSignalSpy found(&scan, &ScanWifiBridge::wifiDeviceFound);
        QSignalSpy started(&scan, &ScanWifiBridge::signalScanWifiStarted);
        // Cleared so that last() below comes from the new run only.
        progress.clear();
        scan.startScanWifi();
        QCOMPARE(started.count(), 1);
        QVERIFY(finished.wait(20000));
        // The restart covers all 120 targets from zero instead of resuming where the stop left
        // off.
        QCOMPARE(progress.last().first().toInt(), 120);
        QVERIFY(found.count() >= 3);
    }

    void noTargetsFinishesAtOnce()
    {
        ScanWifiBridge scan;
        QSignalSpy started(&scan, &ScanWifiBridge::signalScanWifiStarted);
        QSignalSpy finished(&scan, &ScanWifiBridge::signalScanWifiFinished);
        // With no ranges, start emits finished without started. The reversed range added next also
        // yields zero targets, so the second start finishes at once too.
        scan.startScanWifi();
        scan.addIpRange(QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.1"), QStringLiteral("1"),
                        QStringLiteral("2"));
        scan.startScanWifi();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(started.count(), 0);
        QVERIFY(!scan.isScanning());
    }

    void unvalidatedHugeRangeIsRefused()
    {
        ScanWifiBridge scan;
        // 127.0.0.1..127.255.255.255 times 65535 ports is far over the bound. Starting without
        // calling selectIpRangeIsValid still refuses it and finishes with no probes.
        scan.addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.255.255.255"), QStringLiteral("1"),
                        QStringLiteral("65535"));
        QSignalSpy finished(&scan, &ScanWifiBridge::signalScanWifiFinished);
        scan.startScanWifi();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(scan.probesInFlight(), 0);
    }
};

QTEST_GUILESS_MAIN(TestScanWifi)
#include "tst_scanwifi.moc"
