// Every fault switch of phonesim, observed from the client side: adb states,
// tunnel refusal, handshake delay and cut, video cut mid-packet, zero session
// size, bad device messages, server exit, dropping off adb and coming back.

#include "phonesimfixture.h"
#include "mirrortestclient.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

using testsupport::MirrorTestClient;
using testsupport::PhoneSimFixture;

// Faults are switched at run time through setFault on a shared two-phone fixture. cleanup() turns
// the listed ones off after every test, so a fault does not carry into the next test.
class TestPhonesimFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void refuseReverse();
    void handshakeDelay();
    void handshakeCut();
    void videoCutMidPacket();
    void zeroSessionSize();
    void unsupportedDeviceMessage();
    void oversizedDeviceMessage();
    void serverExit();
    void dropAdbAndComeBack();
    void offlineAtStart();
    void noWifiAddress();

private:
    std::unique_ptr<PhoneSimFixture> m_sim;
};

void TestPhonesimFaults::initTestCase()
{
    PhoneSimFixture::Options o;
    o.phones = 2;
    o.size = QSize(480, 800);
    o.fps = 20;
    m_sim = std::make_unique<PhoneSimFixture>(o);
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
}

void TestPhonesimFaults::cleanupTestCase()
{
    QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
    m_sim.reset();
}

void TestPhonesimFaults::cleanup()
{
    // Index -1 addresses every phone. The return value is ignored because most of these faults
    // were never set. drop-adb is not in the list, so dropAdbAndComeBack clears its own.
    for (const char *f : {"refuse-reverse", "handshake-delay", "handshake-cut", "video-cut", "zero-size",
                          "bad-device-msg", "oversized-device-msg", "server-exit", "no-wifi"})
        m_sim->setFault(-1, f, false);
}

void TestPhonesimFaults::refuseReverse()
{
    QVERIFY(m_sim->setFault(0, "refuse-reverse", true));
    // The reverse tunnel request must fail with exit 1 and a cannot bind message.
    const auto r = m_sim->adb({"-s", m_sim->serial(0), "reverse", "localabstract:scrcpy_00000001", "tcp:27999"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.errText().contains("cannot bind"), qPrintable(r.errText()));
    // The forward tunnel still works, as the console's fallback expects.
    MirrorTestClient::Params p;
    p.forward = true;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(1));
}

void TestPhonesimFaults::handshakeDelay()
{
    // The third argument goes along with the fault. The client may wait up to 10000 ms, and the
    // elapsed check allows 100 ms below the 1500 so timer rounding cannot fail the test.
    QVERIFY(m_sim->setFault(0, "handshake-delay", true, "1500"));
    QElapsedTimer t;
    t.start();
    MirrorTestClient c(*m_sim, MirrorTestClient::Params());
    QVERIFY2(c.start(10000), qPrintable(c.errorString()));
    QVERIFY2(t.elapsed() >= 1400, qPrintable(QString::number(t.elapsed())));
    QVERIFY(c.decodeFrames(1));
}

void TestPhonesimFaults::handshakeCut()
{
    QVERIFY(m_sim->setFault(0, "handshake-cut", true));
    MirrorTestClient c(*m_sim, MirrorTestClient::Params());
    QVERIFY(!c.start(5000));
    // Either message is accepted: one reports a short read of 40 bytes, the other a missing
    // 80-byte block.
    QVERIFY2(c.errorString().contains("(got 40 bytes)") || c.errorString().contains("no 80-byte"),
             qPrintable(c.errorString()));
    int code = 0;
    QVERIFY(c.waitForServerExit(5000, &code));
    QCOMPARE(code, 1);
}

void TestPhonesimFaults::videoCutMidPacket()
{
    MirrorTestClient c(*m_sim, MirrorTestClient::Params());
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(2));
    // Switched on at run time: the next packet is cut.
    QVERIFY(m_sim->setFault(0, "video-cut", true));
    MirrorTestClient::Packet p;
    int whole = 0;
    // Whole packets are counted until a read fails or times out after 3000 ms. At 20 fps, a cut
    // that takes effect at once leaves far fewer than 20.
    while (c.readPacket(&p, 3000))
        ++whole;
    QVERIFY(whole < 20);
    QVERIFY(c.waitForVideoClosed(3000));
    QVERIFY(m_sim->waitForEvent(0, "fault_applied", [](const QJsonObject &e) { return e["name"] == "video-cut"; },
                                1000));
}

void TestPhonesimFaults::zeroSessionSize()
{
    MirrorTestClient c(*m_sim, MirrorTestClient::Params());
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QVERIFY(c.decodeFrames(1));
    QVERIFY(m_sim->setFault(0, "zero-size", true));
    MirrorTestClient::Packet p;
    bool seen = false;
    // At most 50 packets are read. A failed read ends the test through QVERIFY, and only a session
    // packet announcing 0x0 counts.
    for (int i = 0; i < 50 && !seen; ++i) {
        QVERIFY(c.readPacket(&p));
        seen = p.session && p.sessionSize == QSize(0, 0);
    }
    QVERIFY(seen);
}

void TestPhonesimFaults::unsupportedDeviceMessage()
{
    QVERIFY(m_sim->setFault(1, "bad-device-msg", true));
    MirrorTestClient::Params p;
    p.phone = 1;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    QByteArray m;
    QVERIFY(c.readDeviceMessage(&m));
    // The fault is set before the client starts, so the first device message already carries it;
    // only its type byte is checked.
    QCOMPARE(int(quint8(m[0])), 6);
}

void TestPhonesimFaults::oversizedDeviceMessage()
{
    MirrorTestClient::Params p;
    p.phone = 1;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    // Here the fault is switched on after start, during a live session.
    QVERIFY(m_sim->setFault(1, "oversized-device-msg", true));
    QByteArray m;
    QVERIFY(c.readDeviceMessage(&m, 10000));
    QCOMPARE(int(quint8(m[0])), 3);
    // Bytes 5 to 8 must hold the big-endian value 300000. The 10000 ms read timeout leaves time
    // for the large message.
    QCOMPARE(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(m.constData() + 5)), 300000u);
}

void TestPhonesimFaults::serverExit()
{
    QVERIFY(m_sim->setFault(1, "server-exit", true, "300"));
    MirrorTestClient::Params p;
    p.phone = 1;
    MirrorTestClient c(*m_sim, p);
    QVERIFY2(c.start(), qPrintable(c.errorString()));
    int code = 0;
    // The server exits on its own with status 1 and the video socket then closes; nothing on the
    // client side triggers it.
    QVERIFY(c.waitForServerExit(5000, &code));
    QCOMPARE(code, 1);
    QVERIFY(c.waitForVideoClosed(3000));
}

void TestPhonesimFaults::dropAdbAndComeBack()
{
    const QString s = m_sim->serial(1);
    QVERIFY(m_sim->setFault(1, "drop-adb", true));
    // The device must be reported offline within 10 s before the fault is cleared.
    QVERIFY(m_sim->waitForDeviceState(s, "offline", 10000));
    QVERIFY(m_sim->setFault(1, "drop-adb", false));
    // adb retries a lost TCP device every few seconds.
    QVERIFY(m_sim->waitForDeviceState(s, "device", 30000));
    QCOMPARE(m_sim->adbShell(1, "echo back").outText(), QString("back"));
}

void TestPhonesimFaults::offlineAtStart()
{
    // This test uses its own fixture because these faults are given at start-up rather than
    // switched later.
    PhoneSimFixture::Options o;
    o.phones = 2;
    o.perPhone[0].faults << "offline";
    o.perPhone[1].faults << "unauthorized";
    PhoneSimFixture sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QVERIFY(sim.waitForDeviceState(sim.serial(1), "unauthorized", 10000));
    QVERIFY(sim.waitForDeviceState(sim.serial(0), "offline", 10000));
    const auto r = sim.adbShell(0, "echo x", 5000);
    // A shell on an offline phone must fail; only a non-zero status is required.
    QVERIFY(r.exitCode != 0);
}

void TestPhonesimFaults::noWifiAddress()
{
    QVERIFY(m_sim->setFault(0, "no-wifi", true));
    const auto r = m_sim->adbShell(0, "ip addr show wlan0");
    QCOMPARE(r.exitCode, 0);
    // The command still succeeds. "inet " with its trailing space matches only an IPv4 address
    // line, not inet6.
    QVERIFY(!r.outText().contains("inet "));
}

QTEST_GUILESS_MAIN(TestPhonesimFaults)
#include "tst_phonesim_faults.moc"
