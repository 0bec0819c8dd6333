// Every adb command for a phone of another adb server names that server before
// the phone ("-H host -P port -s serial"); a phone of the local server keeps the
// plain "-s serial". One table over every way the console starts adb for a phone.
#include "adbprocess.h"
#include "adbprocesstarget.h"
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/scriptlines.h"
#include "discovery/devicemanager.h"
#include "services/adbcommandbridge.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using qsc::adbtarget::Server;

namespace {
// A phone of the local adb server: its id is the bare serial, and every row expects only "-s
// R58M123" before the command.
const QString kLocal = QStringLiteral("R58M123");
const QString kRemote = QStringLiteral("R58M123@10.0.0.7:5037");
// The serial itself holds a colon and port, yet the rows expect it kept whole after -s, with only
// the part after the at sign giving -H farm-b.lan -P 5137.
const QString kRemoteWifi = QStringLiteral("192.168.1.20:5555@farm-b.lan:5137");
} // namespace

// Each row starts adb one way through the console's own classes against a fake adb that writes its
// arguments as a line to a log file, then checks that line.
class TestCommandLines : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The fake adb finds this file through FAKE_ADB_LOG; init removes it before each row, so a row
    // sees only the lines of its own command.
    QString m_log;
    // A small file used as the source of push, install and push files; its full path appears in
    // the expected lines of those rows.
    QString m_file;

    // A log that does not exist yet gives an empty list rather than a failure, so the waits below
    // can poll it before adb has written anything.
    QStringList logged() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // False when fewer than n lines have appeared after 10 seconds.
    bool waitForLines(int n) const
    {
        return QTest::qWaitFor([&] { return logged().size() >= n; }, 10000);
    }

    // Runs one kind of command for `id`; true once adb was called and the command ended.
    bool run(const QString &kind, const QString &id)
    {
        // The text after "runner " (seven characters) names the AdbProcess method to call; a name
        // not listed calls nothing, and the wait below then times out.
        if (kind.startsWith(QLatin1String("runner "))) {
            qsc::AdbProcess runner;
            QSignalSpy done(&runner, &qsc::AdbProcess::adbProcessResult);
            const QString what = kind.mid(7);
            if (what == QLatin1String("execute"))
                runner.execute(id, {QStringLiteral("shell"), QStringLiteral("getprop")});
            else if (what == QLatin1String("push"))
                runner.push(id, m_file, QStringLiteral("/data/local/tmp/s.jar"));
            else if (what == QLatin1String("install"))
                runner.install(id, m_file);
            else if (what == QLatin1String("forward"))
                runner.forward(id, 27183, QStringLiteral("scrcpy_0000002a"));
            else if (what == QLatin1String("forward remove"))
                runner.forwardRemove(id, 27183);
            else if (what == QLatin1String("reverse"))
                runner.reverse(id, QStringLiteral("scrcpy_0000002a"), 27183);
            else if (what == QLatin1String("show touches"))
                runner.setShowTouchesEnabled(id, true);
            // The command counts as ended only after two adbProcessResult signals; fewer within 10
            // seconds returns false.
            return QTest::qWaitFor([&] { return done.size() >= 2; }, 10000);
        }
        // The other kinds go through the command service, each waiting on the signal or callback
        // that ends its own call.
        AdbCommandBridge bridge;
        if (kind == QLatin1String("batch")) {
            QSignalSpy done(&bridge, &AdbCommandBridge::commandBatchFinished);
            bridge.runAsync(QStringLiteral("t"), {id}, {QStringLiteral("shell"), QStringLiteral("input keyevent 3")});
            return done.wait(10000);
        }
        if (kind == QLatin1String("parallel")) {
            QSignalSpy done(&bridge, &AdbCommandBridge::commandBatchFinished);
            bridge.runAsyncParallel(QStringLiteral("t"), {id}, {QStringLiteral("reboot")});
            return done.wait(10000);
        }
        if (kind == QLatin1String("push files")) {
            QSignalSpy done(&bridge, &AdbCommandBridge::pushFinished);
            bridge.pushFiles(QStringLiteral("t"), {id}, {QUrl::fromLocalFile(m_file).toString()},
                             QStringLiteral("/sdcard/Download/"));
            return done.wait(10000);
        }
        if (kind == QLatin1String("detached")) {
            // runDetached reports through the callback, not a signal, so a flag set there is
            // polled instead of a spy.
            bool ended = false;
            bridge.runDetached(id, {QStringLiteral("exec-out"), QStringLiteral("screencap")}, 10000, this,
                               [&ended](const QByteArray &, const QByteArray &, bool) { ended = true; });
            return QTest::qWaitFor([&] { return ended; }, 10000);
        }
        if (kind == QLatin1String("sync")) {
            // Nothing waits after this call, so the row relies on adb having already written its
            // line to the log by the time runSync returns.
            bridge.runSync(id, {QStringLiteral("shell"), QStringLiteral("ls")}, 10000);
            return true;
        }
        if (kind == QLatin1String("script")) {
            // A script's own choice of phone and server is dropped: the console's wins.
            QSignalSpy done(&bridge, &AdbCommandBridge::commandBatchFinished);
            const QStringList command =
                scriptlines::commandOfLine(QStringLiteral("adb -H 10.9.9.9 -P 1 -s OTHER shell ls /sdcard"));
            bridge.runAsync(QStringLiteral("t"), {id}, command);
            return done.wait(10000);
        }
        if (kind == QLatin1String("wifi switch")) {
            // openWifiAdb has no finish signal here, so the row waits for the first line it
            // writes, the port query.
            DeviceListModel model;
            DeviceManager manager(&model);
            manager.openWifiAdb(id);
            return waitForLines(1);
        }
        // An unknown kind fails its row with "the command did not end".
        return false;
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Settings are cleared so that no stored server list from an earlier run adds listings or
        // changes a DeviceManager built in this test.
        QSettings().clear();
        m_log = m_dir.filePath(QStringLiteral("adb.log"));
        m_file = m_dir.filePath(QStringLiteral("file.apk"));
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("apk");
        f.close();
        // Set in this process's environment so that every adb the tested code starts inherits it.
        qputenv("FAKE_ADB_LOG", m_log.toUtf8());
        // The fake adb prints nothing and exits, so each command ends at once.
        qputenv("FAKE_ADB_MODE", "exit");
    }
    void init() { QFile::remove(m_log); }

    void eachCommandNamesThePhonesServer_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // The same path as m_file, built here because the expected lines need it in full.
        const QString apk = m_dir.filePath(QStringLiteral("file.apk"));
        struct Kind
        {
            const char *kind;
            QString tail;
        };
        // The tail is everything after the server and serial prefix, the same for every target.
        const QList<Kind> kinds = {
            {"runner execute", QStringLiteral("shell getprop")},
            {"runner push", QStringLiteral("push %1 /data/local/tmp/s.jar").arg(apk)},
            {"runner install", QStringLiteral("install -r %1").arg(apk)},
            {"runner forward", QStringLiteral("forward tcp:27183 localabstract:scrcpy_0000002a")},
            {"runner forward remove", QStringLiteral("forward --remove tcp:27183")},
            {"runner reverse", QStringLiteral("reverse localabstract:scrcpy_0000002a tcp:27183")},
            {"runner show touches", QStringLiteral("shell settings put system show_touches 1")},
            {"batch", QStringLiteral("shell input keyevent 3")},
            {"parallel", QStringLiteral("reboot")},
            {"push files", QStringLiteral("push %1 /sdcard/Download/file.apk").arg(apk)},
            {"detached", QStringLiteral("exec-out screencap")},
            {"sync", QStringLiteral("shell ls")},
            {"script", QStringLiteral("shell ls /sdcard")},
            {"wifi switch", QStringLiteral("shell getprop service.adb.tcp.port")},
        };
        struct Target
        {
            const char *name;
            QString id;
            QString prefix;
        };
        // Each prefix is what the console must put before the command for a phone of that id.
        const QList<Target> targets = {
            {"local", kLocal, QStringLiteral("-s R58M123")},
            {"remote", kRemote, QStringLiteral("-H 10.0.0.7 -P 5037 -s R58M123")},
            {"remote network phone", kRemoteWifi, QStringLiteral("-H farm-b.lan -P 5137 -s 192.168.1.20:5555")},
        };
        for (const Kind &k : kinds) {
            for (const Target &t : targets)
                QTest::addRow("%s, %s", k.kind, t.name)
                    << QString::fromLatin1(k.kind) << t.id << t.prefix + QLatin1Char(' ') + k.tail;
        }
    }
    void eachCommandNamesThePhonesServer()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QVERIFY2(run(kind, id), "the command did not end");
        const QStringList lines = logged();
        QVERIFY(!lines.isEmpty());
        // Only the first line is compared; later adb calls made by the same command are not
        // checked.
        QCOMPARE(lines.first(), expected);
    }

    // The listing of each server is asked of that server; the local one gets no -H.
    void eachServerIsListedOnItsOwn()
    {
        // Stored before the DeviceManager is built; the size check right after shows it reads the
        // list at construction, without counting the local server.
        QSettings().setValue(QStringLiteral("VarelConfig/adbServers"),
                             QStringList{QStringLiteral("10.0.0.7:5037"), QStringLiteral("farm-b.lan:5137")});
        DeviceListModel model;
        DeviceManager manager(&model);
        QCOMPARE(manager.servers().size(), 2);
        manager.scanNow();
        // Three listings in all: the two stored servers and the local one.
        QVERIFY(waitForLines(3));
        QStringList lines = logged();
        // Sorted because the listings may reach the log in any order.
        lines.sort();
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("-H 10.0.0.7 -P 5037 devices -l"),
                              QStringLiteral("-H farm-b.lan -P 5137 devices -l"), QStringLiteral("devices -l")}));
        // Removed so that tests run later in this process find no stored servers.
        QSettings().remove(QStringLiteral("VarelConfig/adbServers"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLines)
#include "tst_commandlines.moc"
