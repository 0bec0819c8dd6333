// Phones on the emulator ports are found by an adb server started after them.
// Takes the "emulator_ports" lock: such a server sees every phone on those ports.

#include "phonesimfixture.h"

#include <QTest>

using testsupport::PhoneSimFixture;

class TestPhonesimEmulator : public QObject {
    Q_OBJECT
private slots:
    void discoveredWithoutConnect();
};

void TestPhonesimEmulator::discoveredWithoutConnect()
{
    PhoneSimFixture::Options o;
    o.phones = 2;
    o.emulator = true;
    o.model = "EmuSim";
    o.size = QSize(480, 800);
    PhoneSimFixture sim(o);
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    QCOMPARE(sim.serials(), (QStringList{"emulator-5554", "emulator-5556"}));
    const auto r = sim.adb({"devices", "-l"});
    for (const QString &s : sim.serials()) {
        QVERIFY2(r.outText().contains(QRegularExpression(s + "\\s+device product:\\S+ model:EmuSim")),
                 qPrintable(r.outText()));
        QCOMPARE(sim.adb({"-s", s, "shell", "wm", "size"}).outText(), QString("Physical size: 480x800"));
    }
    // No `adb connect` was issued: every transport came from the start-up scan.
    QCOMPARE(sim.events(-1, "adb_online").size() >= 2, true);
}

QTEST_GUILESS_MAIN(TestPhonesimEmulator)
#include "tst_phonesim_emulator.moc"
