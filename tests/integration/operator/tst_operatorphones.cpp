// The operator features on three simulated phones through the real adb: shell
// commands on the chosen phones with one result line each, a timed swipe
// repeated the given number of times, runs that would overlap on slow phones,
// and distributed texts that reach each phone unchanged, as data.
#include "appidentity.h"
#include "bridge.h"
#include "companionime.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "operator/shellviewmodel.h"
#include "operator/textdistributeviewmodel.h"
#include "operator/timedtaskviewmodel.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

namespace {
constexpr int kPhones = 3;
constexpr int kSwipeUp = 9;
} // namespace

class TestOperatorPhones : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;

    int swipes(int phone) const
    {
        int n = 0;
        for (const QJsonObject &e : m_sim->events(phone, QStringLiteral("input")))
            n += e.value(QStringLiteral("type")).toString() == QLatin1String("swipe") ? 1 : 0;
        return n;
    }
    void fillDevices(DeviceListModel &devices) const
    {
        for (int i = 0; i < kPhones; ++i) {
            QmlDevice *d = devices.addDevice(m_sim->serial(i));
            d->setNumber(i + 1);
            d->setDeviceState(QmlDevice::Connected);
        }
    }

    // The phones as the device list holds them, and the timed tasks over the shell table.
    struct TaskWorld
    {
        DeviceListModel devices;
        AdbCommandBridge commands;
        ShellViewModel shell{&commands, QString()};
        TimedTaskViewModel tasks{&devices, &commands};

        explicit TaskWorld(const TestOperatorPhones &test)
        {
            test.fillDevices(devices);
            tasks.setShellViewModel(&shell);
        }
        QVariant field(int role) const { return tasks.data(tasks.index(0), role); }
        // Every phone of the task has answered its last run.
        bool answered(int phones) const
        {
            const QVariantList results = field(TimedTaskViewModel::TaskResultsRole).toList();
            return !field(TimedTaskViewModel::TaskRunStateRole).toBool() && results.size() == phones;
        }
    };

private slots:
    void initTestCase()
    {
        appidentity::apply();
        QSettings().clear();
        PhoneSimFixture::Options o;
        o.phones = kPhones;
        o.size = QSize(720, 1280);
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
    }
    void cleanupTestCase() { m_sim.reset(); }

    // A command of the table runs on the chosen phones only; each phone's
    // answer comes once, tagged with its serial; a command the phone lacks
    // reports the phone's own "not found" as failed.
    void shellCommandOnChosenPhones()
    {
        AdbCommandBridge commands;
        ShellViewModel shell(&commands, QString());
        QSignalSpy lines(&shell, &ShellViewModel::signalExecShellFinished);
        const QStringList chosen{m_sim->serial(0), m_sim->serial(2)};
        const int before1 = swipes(1);
        shell.execShell(chosen, shell.findCmd(kSwipeUp).toMap().value("shellCmd").toString());
        shell.execShell(chosen, QStringLiteral("shell   echo  hi   there"));
        shell.execShell({m_sim->serial(1)}, QStringLiteral("nosuchcmd --x"));
        QTRY_COMPARE_WITH_TIMEOUT(lines.count(), 5, 30000);
        QTest::qWait(300);
        QCOMPARE(lines.count(), 5);
        QStringList seen;
        for (const QList<QVariant> &l : qAsConst(lines))
            seen << l.first().toString();
        const QString s0 = m_sim->serial(0), s1 = m_sim->serial(1), s2 = m_sim->serial(2);
        QCOMPARE(seen, QStringList({"[" + s0 + "] (no output)", "[" + s2 + "] (no output)", "[" + s0 + "] hi there",
                                    "[" + s2 + "] hi there",
                                    "[" + s1 + "] (failed) /system/bin/sh: nosuchcmd: inaccessible or not found"}));
        QCOMPARE(swipes(0), 1);
        QCOMPARE(swipes(2), 1);
        QCOMPARE(swipes(1), before1);
        const QJsonObject swipe = m_sim->events(0, QStringLiteral("input")).last();
        QCOMPARE(swipe.value("y1").toInt(), 740);
        QCOMPARE(swipe.value("y2").toInt(), 156);
    }

    // A timed swipe on two phones runs the given number of times on each.
    void timedSwipeRepeats()
    {
        TaskWorld w(*this);
        const int before[kPhones] = {swipes(0), swipes(1), swipes(2)};
        w.tasks.addShellTask(3, -1, 1500, 0, 0, {m_sim->serial(0), m_sim->serial(1)}, kSwipeUp);
        QTRY_VERIFY_WITH_TIMEOUT(w.answered(2), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(swipes(0) - before[0], 3, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(swipes(1) - before[1], 3, 10000);
        QCOMPARE(swipes(2) - before[2], 0);
    }

    // Phones slower than the interval get no second run queued while the first waits.
    void slowPhonesGetNoPileUp()
    {
        TaskWorld w(*this);
        QVERIFY(m_sim->setFault(0, QStringLiteral("slow-shell"), true, QStringLiteral("1500")));
        QVERIFY(m_sim->setFault(1, QStringLiteral("slow-shell"), true, QStringLiteral("1500")));
        const int before0 = swipes(0), before1 = swipes(1);
        w.tasks.addShellTask(5, -1, 100, 0, 0, {m_sim->serial(0), m_sim->serial(1)}, kSwipeUp);
        QTRY_VERIFY_WITH_TIMEOUT(w.answered(2), 20000);
        QVERIFY(m_sim->setFault(0, QStringLiteral("slow-shell"), false));
        QVERIFY(m_sim->setFault(1, QStringLiteral("slow-shell"), false));
        QCOMPARE(w.field(TimedTaskViewModel::TaskRunCountRole).toInt(), 5);
        QCOMPARE(swipes(0) - before0, 1);
        QCOMPARE(swipes(1) - before1, 1);
    }

    // Each phone types its own text through the companion input method,
    // quotes, shell syntax, Chinese and line feeds unchanged.
    void textsReachEachPhone_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("typed"); // by phone number
        QTest::newRow("single line") << int(TextDistributeViewModel::SingleLine)
                                     << QString::fromUtf8("it's \"quoted\"; echo $(id) && rm -rf /sdcard\n"
                                                          "你好，世界 ✓\n"
                                                          "tab\there back\\slash `id` %s\n")
                                     << QStringList{"it's \"quoted\"; echo $(id) && rm -rf /sdcard",
                                                    QString::fromUtf8("你好，世界 ✓"), "tab\there back\\slash `id` %s"};
        QTest::newRow("paragraphs") << int(TextDistributeViewModel::Paragraph)
                                    << QStringLiteral("##first\nsecond line\n##'; exit 1\n##$HOME\n")
                                    << QStringList{"first\nsecond line", "'; exit 1", "$HOME"};
    }
    void textsReachEachPhone()
    {
        QFETCH(int, mode);
        QFETCH(QString, input);
        QFETCH(QStringList, typed);
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(testsupport::installCompanionIme(*m_sim, i));
        DeviceListModel devices;
        fillDevices(devices);
        DeviceListGroupFilterModelBridge ordered(&devices);
        TextDistributeViewModel vm(&devices, &ordered, backend::adbCommandBridge());
        int before[kPhones];
        for (int i = 0; i < kPhones; ++i)
            before[i] = m_sim->eventCount(i, QStringLiteral("ime_text"));
        const QVariantMap r = vm.distribute(mode, input, QStringLiteral(","), -1, 0, true);
        QCOMPARE(r.value("sent").toInt(), kPhones);
        for (int i = 0; i < kPhones; ++i) {
            QVERIFY2(
                QTest::qWaitFor([&] { return m_sim->eventCount(i, QStringLiteral("ime_text")) > before[i]; }, 20000),
                qPrintable(QStringLiteral("phone %1 typed nothing").arg(i)));
            const QList<QJsonObject> texts = m_sim->events(i, QStringLiteral("ime_text"));
            QCOMPARE(texts.size(), before[i] + 1);
            QCOMPARE(texts.last().value("text").toString(), typed.at(i));
            QVERIFY(texts.last().value("delivered").toBool());
        }
        QTRY_VERIFY_WITH_TIMEOUT(vm.outcomes().last().toMap().value("state") == QLatin1String("sent"), 10000);
        for (const QVariant &o : vm.outcomes())
            QCOMPARE(o.toMap().value("state").toString(), QStringLiteral("sent"));
    }
};

QTEST_MAIN(TestOperatorPhones)

#include "tst_operatorphones.moc"
