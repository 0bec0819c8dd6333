// The command service driving the real adb against simulated phones: queue
// order across serials and tags, parallel runs, pushes with progress and
// random media names, cancellation, app launches and the blocking calls.
#include "appidentity.h"
#include "phonesimfixture.h"
#include "services/adbcommandbridge.h"
#include "signalrecorder.h"

#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using testsupport::PhoneSimFixture;

class TestAdbCommandBridge : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    // Holds the local files that tests push and pull. The directory is removed with the test
    // object.
    QTemporaryDir m_files;
    QString m_a;
    QString m_b;

    // Returns an empty path when the file cannot be opened.
    QString writeFile(const QString &name, const QByteArray &data)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(data);
        return path;
    }
    QByteArray pull(const QString &serial, const QString &remote)
    {
        // The same local name is reused, and it is removed first so a stale copy cannot make a
        // later compare pass.
        const QString local = m_files.filePath(QStringLiteral("pulled"));
        QFile::remove(local);
        // The marker strings differ from any pushed data, so a failed pull makes the compare fail
        // with readable text.
        if (!m_sim->adb({"-s", serial, "pull", remote, local}).ok())
            return QByteArray("<pull failed>");
        QFile f(local);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Push events of every phone after time `since`, in arrival order, as "phone path".
    QStringList pushesSince(qint64 since) const
    {
        QList<QJsonObject> events = m_sim->events(-1, QStringLiteral("push"));
        // The stable sort keeps events with equal times in the order they were listed.
        std::stable_sort(events.begin(), events.end(), [](const QJsonObject &x, const QJsonObject &y) {
            return x.value("t").toDouble() < y.value("t").toDouble();
        });
        QStringList out;
        for (const QJsonObject &e : events) {
            // Only events strictly later than `since` count; times are cut to whole numbers first.
            if (qint64(e.value("t").toDouble()) > since)
                out << QStringLiteral("%1 %2").arg(e.value("phone").toInt()).arg(e.value("path").toString());
        }
        return out;
    }
    qint64 lastEventTime() const
    {
        // The latest event time so far, taken as a baseline before each action so older pushes are
        // ignored.
        qint64 t = 0;
        for (const QJsonObject &e : m_sim->events())
            t = std::max(t, qint64(e.value("t").toDouble()));
        return t;
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        PhoneSimFixture::Options o;
        o.phones = 2;
        o.size = QSize(720, 1280);
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        // The service's adb children inherit this process's environment.
        m_sim->useAdbEnvironmentHere();
        m_a = m_sim->serial(0);
        m_b = m_sim->serial(1);
    }
    void cleanupTestCase()
    {
        // The shared adb server must still run after every test, and the failure message shows the
        // last 3000 characters of its log.
        QVERIFY2(m_sim->adbServerRunning(), qPrintable(m_sim->adbServerLog().right(3000)));
        m_sim.reset();
    }
    // Settings are cleared before each test, so a pushRandomMediaFileName value stored by one data
    // row does not reach the next.
    void init() { QSettings().clear(); }

    void serialsRunInOrder()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsync(QStringLiteral("order"), {m_a, m_b}, {"shell", "getprop", "ro.product.model"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch"), 1, 20000);
        // Results arrive phone by phone in the order given, and the batch signal comes last.
        QCOMPARE(rec.lines, QStringList({"result order " + m_a + " ok [SimPhone]",
                                         "result order " + m_b + " ok [SimPhone]", "batch order"}));
    }

    // The slow first batch would finish last if the second were not held back.
    void tagsDoNotInterleave()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsync(QStringLiteral("slow"), {m_a, m_b}, {"shell", "sleep 0.4; echo slow"});
        bridge.runAsync(QStringLiteral("fast"), {m_a, m_b}, {"shell", "echo fast"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch"), 2, 20000);
        // Both results of "slow" and its batch come before anything of "fast", even though each
        // fast command takes less time.
        QCOMPARE(rec.lines,
                 QStringList({"result slow " + m_a + " ok [slow]", "result slow " + m_b + " ok [slow]", "batch slow",
                              "result fast " + m_a + " ok [fast]", "result fast " + m_b + " ok [fast]", "batch fast"}));
    }

    void failingCommandReportsFailure()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsync(QStringLiteral("bad"), {m_a}, {"shell", "nosuchtool"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch bad"), 1, 20000);
        // A failed command still reports a result, marked "fail", with the shell's "not found"
        // text.
        QVERIFY2(rec.lines.first().startsWith("result bad " + m_a + " fail ["), qPrintable(rec.lines.first()));
        QVERIFY(rec.lines.first().contains("not found"));
    }

    void parallelRunsEveryPhone()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsyncParallel(QStringLiteral("par"), {m_a, m_b}, {"shell", "echo", "hi"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch"), 1, 20000);
        // Parallel results may come in either order. Only their count, their content and the batch
        // coming last are fixed.
        QCOMPARE(rec.lines.size(), 3);
        QVERIFY(rec.lines.contains("result par " + m_a + " ok [hi]"));
        QVERIFY(rec.lines.contains("result par " + m_b + " ok [hi]"));
        QCOMPARE(rec.lines.last(), QStringLiteral("batch par"));
    }

    void pushTwoFilesToTwoPhones()
    {
        QByteArray first(300000, Qt::Uninitialized);
        // Deterministic non-text bytes, so the compare catches any byte-level damage. For example,
        // at i = 1, 7919 >> 3 = 989, which char keeps as its low byte 221.
        for (int i = 0; i < first.size(); ++i)
            first[i] = char((unsigned(i) * 7919u) >> 3);
        const QByteArray second("second file\n");
        const QString p1 = writeFile(QStringLiteral("first.bin"), first);
        const QString p2 = writeFile(QStringLiteral("second.txt"), second);

        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        const qint64 since = lastEventTime();
        // The first file is given as a file URL and the second as a plain path. The destination
        // has no trailing slash, and random naming is on, yet .bin and .txt keep their names.
        bridge.pushFiles(QStringLiteral("push-test"), {m_a, m_b}, {QUrl::fromLocalFile(p1).toString(), p2},
                         QStringLiteral("/sdcard/Pushed"), true);
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("pushed"), 1, 30000);
        // Progress counts files per phone. Phone A finishes both files before B starts, and a
        // single pushed signal ends the batch.
        QCOMPARE(rec.lines, QStringList({"progress push-test " + m_a + " 1/2", "progress push-test " + m_a + " 2/2",
                                         "progress push-test " + m_b + " 1/2", "progress push-test " + m_b + " 2/2",
                                         "pushed push-test"}));
        // The phones' push events may arrive after the bridge's signal, so this waits for all
        // four.
        QTRY_COMPARE_WITH_TIMEOUT(pushesSince(since).size(), 4, 5000);
        QCOMPARE(pushesSince(since), QStringList({"0 /sdcard/Pushed/first.bin", "0 /sdcard/Pushed/second.txt",
                                                  "1 /sdcard/Pushed/first.bin", "1 /sdcard/Pushed/second.txt"}));
        for (const QString &serial : {m_a, m_b}) {
            QCOMPARE(pull(serial, "/sdcard/Pushed/first.bin"), first);
            QCOMPARE(pull(serial, "/sdcard/Pushed/second.txt"), second);
        }
    }

    // Random names: a parameter, replaced by the setting for the tag "push-file".
    void pushedNames_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("randomName");
        QTest::addColumn<QVariant>("setting"); // invalid: nothing stored
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected"); // "UUID" stands for a fresh UUID
        // Per the rows: with random naming, .JPG and .mp4 get a UUID name, .txt keeps its name,
        // and the tag "push-file" ignores the parameter in favour of the setting, which counts as
        // on when nothing is stored.
        QTest::newRow("photo JPG") << "push-x" << true << QVariant() << "Photo.JPG"
                                   << "UUID.JPG";
        QTest::newRow("video mp4") << "push-x" << true << QVariant() << "clip.mp4"
                                   << "UUID.mp4";
        QTest::newRow("text keeps name") << "push-x" << true << QVariant() << "notes.txt"
                                         << "notes.txt";
        QTest::newRow("random off") << "push-x" << false << QVariant() << "Photo2.JPG"
                                    << "Photo2.JPG";
        QTest::newRow("push-file default on") << "push-file" << false << QVariant() << "p3.png"
                                              << "UUID.png";
        QTest::newRow("push-file setting off") << "push-file" << true << QVariant(false) << "p4.png"
                                               << "p4.png";
    }
    void pushedNames()
    {
        QFETCH(QString, tag);
        QFETCH(bool, randomName);
        QFETCH(QVariant, setting);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        // An invalid setting leaves the cleared settings as they are.
        if (setting.isValid())
            QSettings().setValue("VarelConfig/pushRandomMediaFileName", setting);
        const QByteArray data = "data of " + file.toUtf8();
        const QString local = writeFile(file, data);

        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        const qint64 since = lastEventTime();
        // An empty destination lands the file in /sdcard/Download/.
        bridge.pushFiles(tag, {m_a}, {QUrl::fromLocalFile(local).toString()}, QString(), randomName);
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("pushed"), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(pushesSince(since).size(), 1, 5000);
        // The event line is "phone path", so the text after the first space is the remote path.
        const QString remote = pushesSince(since).first().section(QLatin1Char(' '), 1);
        QVERIFY2(remote.startsWith("/sdcard/Download/"), qPrintable(remote));
        const QString name = remote.mid(int(qstrlen("/sdcard/Download/")));
        // For UUID rows, the suffix after "UUID" must end the name, and what is left must be a
        // lowercase UUID. For example, "UUID.JPG" gives ".JPG", and "abcd…-….JPG" minus 4
        // characters leaves the UUID.
        if (expected.startsWith("UUID")) {
            const QRegularExpression uuid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
            const QString suffix = expected.mid(4);
            QVERIFY2(name.endsWith(suffix), qPrintable(name));
            QVERIFY2(uuid.match(name.chopped(suffix.size())).hasMatch(), qPrintable(name));
        } else {
            QCOMPARE(name, expected);
        }
        QCOMPARE(pull(m_a, remote), data);
    }

    void cancelOfRunningOnlyTagWaitsForIt()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.runAsync(QStringLiteral("run"), {m_a}, {"shell", "sleep 0.5; echo done"});
        bridge.cancel(QStringLiteral("run"));
        // cancel emits nothing right away. The running command still ends with its normal result
        // and batch.
        QVERIFY(rec.lines.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch"), 1, 20000);
        QCOMPARE(rec.lines, QStringList({"result run " + m_a + " ok [done]", "batch run"}));
    }

    void cancelAllStopsRunningPush()
    {
        // A 64 MiB file keeps the first push busy while cancelAll is called.
        const QString big = writeFile(QStringLiteral("big.bin"), QByteArray(64 * 1024 * 1024, 'x'));
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        bridge.pushFiles(QStringLiteral("push-big"), {m_a, m_b}, {big}, QStringLiteral("/sdcard/Big/"));
        bridge.runAsync(QStringLiteral("later"), {m_b}, {"shell", "echo later"});
        bridge.cancelAll(QStringLiteral("push-big"));
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch later"), 1, 20000);
        // Per the expected lines, the push already running on phone A completes and the batch ends
        // as pushed. Phone B gets no progress, and the later "later" tag still runs.
        QCOMPARE(rec.lines, QStringList({"progress push-big " + m_a + " 1/1", "pushed push-big",
                                         "result later " + m_b + " ok [later]", "batch later"}));
    }

    void launchResolvesActivityOrFallsBackToMonkey()
    {
        AdbCommandBridge bridge;
        SignalRecorder rec(&bridge);
        // A package whose launcher activity resolves returns its component. The other two give an
        // empty string, which launchAppsParallel then starts through monkey.
        QCOMPARE(bridge.resolveLaunchComponent(m_a, "com.android.settings"),
                 QStringLiteral("com.android.settings/.Settings"));
        QCOMPARE(bridge.resolveLaunchComponent(m_a, "com.android.systemui"), QString());
        QCOMPARE(bridge.resolveLaunchComponent(m_a, "com.android"), QString());

        // A baseline, so exactly one new monkey run is counted.
        const int monkeys = m_sim->eventCount(0, "monkey");
        bridge.launchAppsParallel(QStringLiteral("launch"), {m_a}, {"com.android.settings", "com.android.systemui"});
        QTRY_COMPARE_WITH_TIMEOUT(rec.count("batch launch"), 1, 30000);
        QCOMPARE(rec.count("result launch"), 2);
        QVERIFY(m_sim->waitForEvent(
            0, "am_start",
            [](const QJsonObject &e) { return e.value("component").toString() == "com.android.settings/.Settings"; },
            5000));
        QVERIFY(m_sim->waitForEvent(
            0, "monkey", [](const QJsonObject &e) { return e.value("package").toString() == "com.android.systemui"; },
            5000));
        QCOMPARE(m_sim->eventCount(0, "monkey"), monkeys + 1);
    }

    void blockingCalls()
    {
        AdbCommandBridge bridge;
        QCOMPARE(bridge.runSync(m_a, {"shell", "getprop", "ro.product.model"}), QStringLiteral("SimPhone"));
        // An 8 s timeout applies to this call. The bytes must start with the PNG signature and
        // decode to the fixture's 720x1280 screen.
        const QByteArray png = bridge.runSyncBytes(m_b, {"exec-out", "screencap", "-p"}, 8000);
        QVERIFY2(png.startsWith("\x89PNG\r\n\x1a\n"), png.left(40).toHex().constData());
        QCOMPARE(QImage::fromData(png).size(), QSize(720, 1280));
    }
};

QTEST_GUILESS_MAIN(TestAdbCommandBridge)
#include "tst_adbcommandbridge.moc"
