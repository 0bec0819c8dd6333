// Scripts, the companion app and input methods on three simulated phones
// through the real adb: adb script files in file order, JS files for the
// companion's engine (sent only when every selected phone has it, numbered
// per phone), installing the stand-in companion, stopping scripts, and bad
// script files that send nothing.
#include "devicelist/devicelistmodel.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "threephones.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

namespace {
// Package name of the companion app, checked on the phones after install and uninstall.
const QString kCompanion = QStringLiteral("daz.oruvurovor.uvodazedidu");
}

// Slots share three phones and run in order. installEngineOnTwoPhones puts the companion on phones
// 0 and 1, jsNeedsTheEngineOnEveryPhone expects 2 of 3, jsFilesNumberedPerPhone adds phone 2, and
// uninstallEngine expects phone 2 to still have it.
class TestCompanionScripts : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    // Holds the three simulated serials added in initTestCase; the view model acts on whichever of
    // them are selected.
    std::unique_ptr<DeviceListModel> m_model;
    std::unique_ptr<AdbCommandBridge> m_commands;
    // The view model gets the model and the command bridge; both null arguments leave those parts
    // unused here.
    std::unique_ptr<DeviceListViewModelBridge> m_vm;
    // Temporary folder for script files, payloads and the test's test folder.
    QTemporaryDir m_dir;

    // Sets every simulated phone's selection: phones in the list are selected and the rest are
    // cleared, so each test starts from an exact selection.
    void select(const QList<int> &phones)
    {
        for (int i = 0; i < m_sim->phoneCount(); ++i)
            m_model->getBySerial(m_sim->serial(i))->setSelect(phones.contains(i));
    }
    // Truncate lets a test reuse a name and replace its bytes. If the file cannot be opened it
    // returns an empty path.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(bytes);
        return path;
    }
    // Returns false when appstest::drain does, and every test checks it before reading phone
    // events.
    bool drain() { return appstest::drain(*m_commands, m_sim->serial(0)); }
    // Shell commands phone `phone` ran since event index `from` (of its own shell events), markers left out.
    QStringList shellsSince(int phone, int from) const
    {
        QStringList commands;
        const QList<QJsonObject> events = m_sim->events(phone, QStringLiteral("shell"));
        for (int i = from; i < events.size(); ++i) {
            const QString c = events.at(i).value(QStringLiteral("command")).toString();
            // Commands equal to "echo marker" are dropped, so the result lists only what the code
            // under test sent.
            if (c != QLatin1String("echo marker"))
                commands << c;
        }
        return commands;
    }
    // Per-phone shell event counts, indexed by phone number, used as from values for shellsSince.
    QList<int> shellCounts() const
    {
        QList<int> counts;
        for (int i = 0; i < m_sim->phoneCount(); ++i)
            counts << m_sim->events(i, QStringLiteral("shell")).size();
        return counts;
    }
    // Installs through the view model; `outcome` gets the per-phone report that follows the start toast.
    bool installEngine(const QList<int> &phones, QString *outcome = nullptr)
    {
        select(phones);
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        m_vm->installVarelMirrorSelectDevice();
        // The start toast has to be emitted within the install call itself, with no wait.
        if (info.count() != 1 ||
            info.first().first().toString() != QStringLiteral("脚本引擎安装中，请稍候（首次安装较慢）"))
            return false;
        if (!drain() || info.count() + error.count() != 2)
            return false;
        if (outcome)
            *outcome = (error.isEmpty() ? info.last() : error.last()).first().toString();
        return true;
    }
    // Device paths of the JS files the phones were asked to run since `from` (all phones' events).
    QStringList scriptStartsSince(int from, QList<int> *phones = nullptr) const
    {
        QStringList files;
        const QList<QJsonObject> events = m_sim->events(-1, QStringLiteral("script_start"));
        for (int i = from; i < events.size(); ++i) {
            files << events.at(i).value(QStringLiteral("file")).toString();
            if (phones)
                *phones << events.at(i).value(QStringLiteral("phone")).toInt();
            if (!events.at(i).value(QStringLiteral("present")).toBool())
                files.last() += QStringLiteral(" (missing)");
        }
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        m_sim = appstest::startThreePhones(&error);
        QVERIFY2(m_sim, qPrintable(error));
        m_model = std::make_unique<DeviceListModel>();
        for (const QString &s : m_sim->serials())
            m_model->addDevice(s);
        m_commands = std::make_unique<AdbCommandBridge>();
        m_vm = std::make_unique<DeviceListViewModelBridge>(m_model.get(), nullptr, nullptr, m_commands.get());
        // The companion package file must sit beside the test executable;
        // installWithoutPackageFile moves it aside for one check.
        QVERIFY(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/VarelMirror.apk")).isFile());
    }
    void cleanupTestCase()
    {
        m_vm.reset();
        m_commands.reset();
        m_model.reset();
        m_sim.reset();
    }

    void adbScriptInFileOrder_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("shells"); // what each selected phone runs, in order
        QTest::addColumn<int>("count");
        // Five lines give two commands: the adb -s prefix is stripped, rem, echo and # lines are
        // skipped, and a bare input line runs as a shell command.
        QTest::newRow("five lines, two commands")
            << QByteArray("adb -s emulator-5554 shell input tap 1 2\r\nrem comment\r\necho %DATE%\r\n# note\r\n"
                          "input swipe 1 2 3 4\r\n")
            << QStringList{"input tap 1 2", "input swipe 1 2 3 4"} << 2;
        // Quotes keep a command together and are removed before it is sent.
        QTest::newRow("quoted words stay one") << QByteArray("adb shell \"echo hi\"\nshell 'input text a'\n")
                                               << QStringList{"echo hi", "input text a"} << 2;
        // Five commands run in file order; the blank line is skipped.
        QTest::newRow("file order over many lines")
            << QByteArray("input tap 1 1\ninput tap 2 2\n\ninput tap 3 3\ninput tap 4 4\ninput tap 5 5\n")
            << QStringList{"input tap 1 1", "input tap 2 2", "input tap 3 3", "input tap 4 4", "input tap 5 5"} << 5;
    }
    void adbScriptInFileOrder()
    {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, shells);
        QFETCH(int, count);
        // Phone 1 is left out so the test can check it receives nothing.
        select({0, 2});
        const QString path = writeFile(QStringLiteral("order.bat"), script);
        const QList<int> before = shellCounts();
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        // Passed as a file URL here; deviceOptionWithPush and noSelection pass a plain path, which
        // works too.
        m_vm->runScriptSelectDevice(QUrl::fromLocalFile(path).toString());
        QCOMPARE(error.count(), 0);
        QCOMPARE(info.count(), 1);
        // The info toast carries the number of commands sent, filled in with the row's count.
        QCOMPARE(info.first().first().toString(), QStringLiteral("脚本已下发 %1 条命令").arg(count));
        QVERIFY(drain());
        QCOMPARE(shellsSince(0, before[0]), shells);
        QCOMPARE(shellsSince(2, before[2]), shells);
        QCOMPARE(shellsSince(1, before[1]), QStringList());
    }

    void deviceOptionWithPush()
    {
        select({1});
        const QByteArray bytes("pushed by a script\n");
        const QString local = writeFile(QStringLiteral("payload.txt"), bytes);
        const QString path =
            writeFile(QStringLiteral("push.txt"), QStringLiteral("adb -d push %1 /sdcard/b.txt\n").arg(local).toUtf8());
        const int pushes = m_sim->events(1, QStringLiteral("push")).size();
        // The script says -d, yet the push lands on phone 1, the only selected phone.
        m_vm->runScriptSelectDevice(path);
        QVERIFY(drain());
        const QList<QJsonObject> events = m_sim->events(1, QStringLiteral("push"));
        QCOMPARE(events.size(), pushes + 1);
        QCOMPARE(events.last().value(QStringLiteral("path")).toString(), QStringLiteral("/sdcard/b.txt"));
        // The pushed file on the phone matches the local payload byte for byte.
        QCOMPARE(m_sim->adbShell(1, QStringLiteral("cat /sdcard/b.txt")).out, bytes);
    }

    // Bad files: a clear error, no command, and the file as it was.
    void badScriptFiles_data()
    {
        // Missing files and folders give the read-failure toast; empty and comment-only files give
        // the no-command toast.
        QTest::addColumn<QString>("name"); // empty: a file that does not exist
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("toast");
        QTest::newRow("missing") << "" << QByteArray() << "脚本文件读取失败";
        QTest::newRow("a folder") << "folder.bat" << QByteArray() << "脚本文件读取失败";
        QTest::newRow("empty") << "empty.bat" << QByteArray() << "脚本中没有可执行的命令";
        QTest::newRow("only comments") << "comments.bat" << QByteArray("rem a\r\n# b\r\n@echo off\r\nset X=1\r\n")
                                       << "脚本中没有可执行的命令";
        QTest::newRow("a line of 100000 characters")
            << "long.txt"
            << "input tap 1 1\ninput text " + QByteArray(100000, 'x') + "\ninput tap 2 2\n"
            << "脚本第 2 行过长（超过 4000 个字符），未下发任何命令";
    }
    void badScriptFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, toast);
        select({0, 1, 2});
        // Every row starts from a path that does not exist. The folder row makes a directory
        // there, and the other named rows write a file.
        QString path = m_dir.path() + QStringLiteral("/does-not-exist.bat");
        if (name == QLatin1String("folder.bat"))
            QVERIFY(QDir().mkpath(path = m_dir.path() + QLatin1Char('/') + name));
        else if (!name.isEmpty())
            path = writeFile(name, bytes);
        const QList<int> before = shellCounts();
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        QSignalSpy results(m_commands.get(), &AdbCommandBridge::commandResult);
        // The error comes during the call, with no wait, and no info toast is shown.
        m_vm->runScriptSelectDevice(QUrl::fromLocalFile(path).toString());
        QCOMPARE(info.count(), 0);
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().first().toString(), toast);
        QVERIFY(drain());
        // Only results tagged marker may appear, so no script command ran through the bridge.
        for (const QList<QVariant> &r : results)
            QCOMPARE(r.first().toString(), QStringLiteral("marker"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(shellsSince(i, before[i]), QStringList());
        // Reading a bad file leaves it as it was.
        if (!name.isEmpty() && name != QLatin1String("folder.bat")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
    }

    void noSelection()
    {
        // With nothing selected, each of the five actions below gives the same select-first error,
        // five in all.
        select({});
        const QString path = writeFile(QStringLiteral("one.bat"), "input tap 1 1\n");
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        m_vm->runScriptSelectDevice(path);
        m_vm->installVarelMirrorSelectDevice();
        m_vm->grantVarelMirrorSelectDevice();
        m_vm->startVarelMirrorActivitySelectDevice();
        m_vm->uninstallVarelMirrorSelectDevice();
        QCOMPARE(error.count(), 5);
        for (const QList<QVariant> &e : error)
            QCOMPARE(e.first().toString(), QStringLiteral("请先选择设备"));
    }

    // The stand-in package beside the program installs as the companion app
    // and is set up: idle whitelist, its permissions, accessibility, service.
    void installEngineOnTwoPhones()
    {
        // The outcome toast reports two phones installed.
        QString outcome;
        QVERIFY(installEngine({0, 1}, &outcome));
        QCOMPARE(outcome, QStringLiteral("脚本引擎已安装到 2 台设备"));
        for (int phone : {0, 1}) {
            // Each installed phone shows the package install, the idle whitelist, the overlay
            // permission and a started service, each waited for up to 1 s.
            QVERIFY(m_sim->waitForEvent(
                phone, QStringLiteral("package_installed"),
                [](const QJsonObject &e) { return e.value("package").toString() == kCompanion; }, 1000));
            QVERIFY(m_sim->waitForEvent(phone, QStringLiteral("deviceidle_whitelist"), nullptr, 1000));
            QVERIFY(m_sim->waitForEvent(
                phone, QStringLiteral("permission"),
                [](const QJsonObject &e) {
                    return e.value("permission").toString() == QLatin1String("android.permission.SYSTEM_ALERT_WINDOW");
                },
                1000));
            QVERIFY(m_sim->waitForEvent(
                phone, QStringLiteral("am_startservice"), [](const QJsonObject &e) { return e.value("ok").toBool(); },
                1000));
            QCOMPARE(m_sim->adbShell(phone, QStringLiteral("settings get secure accessibility_enabled")).outText(),
                     QStringLiteral("1"));
        }
        // Phone 2 was not selected and got no install.
        QCOMPARE(m_sim->eventCount(2, QStringLiteral("package_installed")), 0);
    }

    // A phone that is gone fails its install; the others' installs go on.
    void installReportsEachPhone()
    {
        const QString gone = QStringLiteral("127.0.0.1:1");
        // A serial with no phone behind it is selected along with phone 0, while phones 1 and 2
        // are cleared.
        m_model->addDevice(gone)->setSelect(true);
        m_model->getBySerial(m_sim->serial(0))->setSelect(true);
        m_model->getBySerial(m_sim->serial(1))->setSelect(false);
        m_model->getBySerial(m_sim->serial(2))->setSelect(false);
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        m_vm->installVarelMirrorSelectDevice();
        QVERIFY(drain());
        // Removed again so later selections cover only the simulated phones.
        m_model->removeDevice(gone);
        QCOMPARE(info.count(), 1);
        QCOMPARE(error.count(), 1);
        // The error gives 1 of 2 phones failed, followed by the failed serial; phone 0's install
        // still went ahead.
        QCOMPARE(error.first().first().toString(), QStringLiteral("脚本引擎安装失败 1/2 台：") + gone);
        QCOMPARE(m_sim->eventCount(2, QStringLiteral("package_installed")), 0);
    }

    // With the app on two of three phones, a JS script sends nothing at all.
    void jsNeedsTheEngineOnEveryPhone()
    {
        // Phones 0 and 1 have the companion; phone 2 does not.
        select({0, 1, 2});
        const QString path = writeFile(QStringLiteral("hello.js"), "toast('hello');\n");
        const int pushes = m_sim->events(-1, QStringLiteral("push")).size();
        const int starts = m_sim->events(-1, QStringLiteral("script_start")).size();
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        m_vm->runScriptSelectDevice(path);
        // The refusal comes after the phones are checked, so the test waits up to 15 s for it. It
        // reports 2 of 3 phones with the engine.
        QVERIFY(error.wait(15000));
        QCOMPARE(error.first().first().toString(), QStringLiteral("部分设备未安装脚本引擎，请先点“安装脚本引擎”(2/3)"));
        QVERIFY(drain());
        QCOMPARE(info.count(), 0);
        // Nothing was pushed and no script was started on any phone.
        QCOMPARE(m_sim->events(-1, QStringLiteral("push")).size(), pushes);
        QCOMPARE(m_sim->events(-1, QStringLiteral("script_start")).size(), starts);

        QSignalSpy counted(m_vm.get(), &DeviceListViewModelBridge::installedAutoJsEngineCountReady);
        m_vm->installedAutoJsEngineCount();
        // The count is not emitted during the call, and it arrives later as (installed, total) =
        // (2, 3).
        QCOMPARE(counted.count(), 0); // the answer comes later
        QVERIFY(counted.wait(15000));
        QCOMPARE(counted.first(), (QList<QVariant>{2, 3}));
    }

    // A suffix in capitals is still JS; each phone gets a file of its own, and
    // the numbers go on across runs.
    void jsFilesNumberedPerPhone()
    {
        // Installing on phone 2 gives every phone the companion.
        QVERIFY(installEngine({2}));
        select({0, 2});
        const QByteArray script("// capitals\nauto.waitFor();\nclick(10, 20);\n");
        // The capital .JS suffix is still run as a JS script.
        const QString path = writeFile(QStringLiteral("Tap.JS"), script);
        const int from = m_sim->events(-1, QStringLiteral("script_start")).size();
        for (int run = 0; run < 2; ++run) {
            QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
            m_vm->runScriptSelectDevice(QUrl::fromLocalFile(path).toString());
            QVERIFY(info.wait(15000));
            QCOMPARE(info.first().first().toString(), QStringLiteral("JS 脚本已下发到设备 Auto.js 引擎执行"));
            QVERIFY(drain());
        }
        QList<int> phones;
        const QStringList files = scriptStartsSince(from, &phones);
        // Each run starts one file per selected phone in selection order, so two runs give 0, 2,
        // 0, 2.
        QCOMPARE(phones, (QList<int>{0, 2, 0, 2}));
        QCOMPARE(files.size(), 4);
        const QRegularExpression re(QStringLiteral("^/data/local/tmp/VarelMirrorScript/auto(\\d+)\\.js$"));
        const int first = re.match(files.first()).captured(1).toInt();
        QVERIFY2(first >= 1, qPrintable(files.join(' ')));
        // One counter keeps going across phones and runs: if the first file is auto5, phone 0 gets
        // auto5 and auto7 and phone 2 gets auto6 and auto8.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(files.at(i), QStringLiteral("/data/local/tmp/VarelMirrorScript/auto%1.js").arg(first + i));
        // The phone holds the file byte for byte.
        QCOMPARE(m_sim->adbShell(2, QStringLiteral("cat ") + files.at(3)).out, script);
    }

    // The installed tests run while the user-interface thread goes on: a
    // timer queued right after the call fires before any phone has answered.
    void installedTestsDoNotBlock()
    {
        select({0, 1, 2});
        // Every phone's shell answers 1500 ms late, so the probes take long enough to test whether
        // the call blocks.
        QVERIFY(m_sim->setFault(-1, QStringLiteral("slow-shell"), true, QStringLiteral("1500")));
        const QString path = writeFile(QStringLiteral("slow.js"), "log('slow');\n");
        QStringList order;
        QMetaObject::Connection probes =
            connect(m_commands.get(), &AdbCommandBridge::commandResult, this, [&](const QString &tag) {
                if (tag.startsWith(QLatin1String("engine-probe-")))
                    order << QStringLiteral("answer");
            });
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        connect(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo, this,
                [&] { order << QStringLiteral("sent"); });
        m_vm->runScriptSelectDevice(path);
        // Recorded as soon as runScriptSelectDevice returns.
        order << QStringLiteral("returned");
        // A zero timer queued now runs at the next event-loop turn; it has to come before any
        // probe answer.
        QTimer::singleShot(0, this, [&] { order << QStringLiteral("ui turn"); });
        QVERIFY(info.wait(20000));
        // Both lambdas capture the local order, so they are disconnected before it goes out of
        // scope.
        disconnect(probes);
        disconnect(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo, this, nullptr);
        QVERIFY(m_sim->setFault(-1, QStringLiteral("slow-shell"), false));
        // The call returns, the loop turns, three probes answer, one per phone, and only then is
        // the script sent.
        QCOMPARE(order, (QStringList{"returned", "ui turn", "answer", "answer", "answer", "sent"}));
        QVERIFY(drain());
    }

    // Stopping all scripts drops the queued script commands even with nothing
    // selected; with a selection the phones are told to stop too.
    void stopAllScripts()
    {
        select({});
        const QString serial = m_sim->serial(1);
        const int before = m_sim->events(1, QStringLiteral("shell")).size();
        QSignalSpy batches(m_commands.get(), &AdbCommandBridge::commandBatchFinished);
        // Five queued run-script commands on phone 1, each sleeping 1 s, so most of them are still
        // waiting when stop is called.
        for (int i = 0; i < 5; ++i)
            m_commands->runAsync(QStringLiteral("run-script"), {serial},
                                 {"shell", QStringLiteral("sleep 1; echo %1").arg(i)});
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        // With nothing selected stop shows the select-first error, yet it still drops the queued
        // run-script commands.
        m_vm->stopAllScriptSelectDevice();
        QCOMPARE(error.count(), 1);
        QCOMPARE(error.first().first().toString(), QStringLiteral("请先选择设备"));
        QVERIFY(drain());
        QVERIFY(std::any_of(batches.cbegin(), batches.cend(), [](const QList<QVariant> &b) {
            return b.first().toString() == QLatin1String("run-script");
        }));
        // At most one of the five commands, the one already running, reaches the phone.
        QVERIFY2(shellsSince(1, before).size() <= 1, qPrintable(shellsSince(1, before).join(" | ")));

        select({0, 2});
        const int stops = m_sim->events(-1, QStringLiteral("script_stop_all")).size();
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        m_vm->stopAllScriptSelectDevice();
        QCOMPARE(info.first().first().toString(), QStringLiteral("已停止选中设备上的所有脚本"));
        QVERIFY(drain());
        QList<int> phones;
        const QList<QJsonObject> events = m_sim->events(-1, QStringLiteral("script_stop_all"));
        for (int i = stops; i < events.size(); ++i)
            phones << events.at(i).value(QStringLiteral("phone")).toInt();
        // With phones 0 and 2 selected, each gets one stop-all event, in selection order.
        QCOMPARE(phones, (QList<int>{0, 2}));
    }

    void inputMethods_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("toast");
        // All six rows use the same input method id, so calls with the same action send the same
        // shell command and differ only in their toast.
        const QString id = QStringLiteral("daz.oruvurovor.uvodazedidu/.VarelIME");
        QTest::newRow("enable adb keyboard") << "enableAdb"
                                             << "ime enable " + id << "已启用 ADB 键盘";
        QTest::newRow("disable adb keyboard") << "disableAdb"
                                              << "ime disable " + id << "已禁用 ADB 键盘";
        QTest::newRow("adb keyboard default") << "switchAdb"
                                              << "ime set " + id << "已将 ADB 键盘设为默认";
        QTest::newRow("enable varel ime") << "enableVarel"
                                          << "ime enable " + id << "已启用Varel输入法";
        QTest::newRow("disable varel ime") << "disableVarel"
                                           << "ime disable " + id << "已禁用Varel输入法";
        QTest::newRow("varel ime default") << "switchVarel"
                                           << "ime set " + id << "已将Varel输入法设为默认";
    }
    void inputMethods()
    {
        QFETCH(QString, call);
        QFETCH(QString, shell);
        QFETCH(QString, toast);
        select({1});
        const QList<int> before = shellCounts();
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        // The bool argument selects enable (true) or disable (false).
        if (call == QLatin1String("enableAdb") || call == QLatin1String("disableAdb"))
            m_vm->enableAdbKeyboardSelectDevice(call == QLatin1String("enableAdb"));
        else if (call == QLatin1String("switchAdb"))
            m_vm->switchAdbKeyboardSelectDevice();
        else if (call == QLatin1String("enableVarel") || call == QLatin1String("disableVarel"))
            m_vm->enableVarelImeSelectDevice(call == QLatin1String("enableVarel"));
        else
            m_vm->switchVarelImeSelectDevice();
        QCOMPARE(info.first().first().toString(), toast);
        QVERIFY(drain());
        // Exactly one command on phone 1 and none on the unselected phone 0.
        QCOMPARE(shellsSince(1, before[1]), QStringList{shell});
        QCOMPARE(shellsSince(0, before[0]), QStringList());
    }

    void installWithoutPackageFile()
    {
        const QString apk = QCoreApplication::applicationDirPath() + QStringLiteral("/VarelMirror.apk");
        const QString aside = apk + QStringLiteral(".aside");
        // The package file is moved aside and restored right after the call, before any check, so
        // a failing check cannot leave it missing for later tests.
        QVERIFY(QFile::rename(apk, aside));
        select({0});
        QSignalSpy error(m_vm.get(), &DeviceListViewModelBridge::signalShowToastError);
        const int pushes = m_sim->events(-1, QStringLiteral("push")).size();
        m_vm->installVarelMirrorSelectDevice();
        QVERIFY(QFile::rename(aside, apk));
        QCOMPARE(error.count(), 1);
        // The error names the missing file, and it is shown during the call.
        QCOMPARE(error.first().first().toString(), QStringLiteral("脚本引擎文件缺失: VarelMirror.apk"));
        QVERIFY(drain());
        // No push happens without the package file.
        QCOMPARE(m_sim->events(-1, QStringLiteral("push")).size(), pushes);
    }

    void uninstallEngine()
    {
        select({0, 1});
        QSignalSpy info(m_vm.get(), &DeviceListViewModelBridge::signalShowToastInfo);
        // The toast only says the uninstall commands were sent; the phones are checked after
        // drain.
        m_vm->uninstallVarelMirrorSelectDevice();
        QCOMPARE(info.first().first().toString(), QStringLiteral("脚本引擎卸载命令已下发"));
        QVERIFY(drain());
        for (int phone : {0, 1})
            QVERIFY(m_sim->adbShell(phone, QStringLiteral("pm path ") + kCompanion).outText().isEmpty());
        // Phone 2, unselected here, still has the companion from jsFilesNumberedPerPhone.
        QVERIFY(m_sim->adbShell(2, QStringLiteral("pm path ") + kCompanion).outText().startsWith("package:"));
    }
};

QTEST_MAIN(TestCompanionScripts)
#include "tst_companionscripts.moc"
