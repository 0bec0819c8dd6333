// One simulated phone through a whole session over the real adb: connect,
// frames, input both ways, clipboard, apps, push, install, and each way a
// session can end.
#include "childprocesses.h"
#include "phonesimfixture.h"
#include "session/deviceobserver.h"
#include "session/deviceparams.h"
#include "session/idevice.h"
#include "session/idevicemanage.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <mutex>
#include <unistd.h>

using testsupport::PhoneSimFixture;

namespace {

class RecordingObserver : public qsc::DeviceObserver
{
public:
    void onFrame(int width, int height, uint8_t *, uint8_t *, uint8_t *, int, int, int) override
    {
        ++frames;
        lastSize = QSize(width, height);
    }
    void postGoBack() override { ++backs; }
    void mouseEvent(const QMouseEvent *, const QSize &, const QSize &) override { ++mice; }
    int frames = 0;
    int backs = 0;
    int mice = 0;
    QSize lastSize;
};

bool controlMsg(const QJsonObject &e, const QString &msg)
{
    return e.value(QStringLiteral("msg")).toString() == msg;
}

// Messages come from the decoder and demuxer threads too.
std::mutex g_criticalsLock;
QStringList *g_criticals = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void keepCriticals(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_criticalsLock);
        if (g_criticals && (type == QtCriticalMsg || type == QtFatalMsg))
            g_criticals->append(text);
        previous = g_previousHandler;
    }
    if (previous)
        previous(type, context, text);
}

} // namespace

class TestSessionEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    qsc::IDeviceManage &manage() { return qsc::IDeviceManage::getInstance(); }

    qsc::DeviceParams params(int phone) const
    {
        qsc::DeviceParams p;
        p.serial = m_sim->serial(phone);
        p.serverLocalPath = QStringLiteral(VAREL_SERVER_FILE);
        p.localPort = quint16(PhoneSimFixture::freeTcpPort());
        p.maxSize = 720;
        p.maxFps = 15;
        p.logLevel = QStringLiteral("warn");
        p.scid = 0x1234 + phone;
        p.pushFilePath = QStringLiteral("/sdcard/Download/");
        return p;
    }

    // Connects phone `phone` and waits for the session's report.
    QPointer<qsc::IDevice> connectPhone(int phone, QSize *size = nullptr)
    {
        QSignalSpy connected(&manage(), &qsc::IDeviceManage::deviceConnected);
        if (!manage().connectDevice(params(phone)))
            return nullptr;
        if (!connected.wait(20000) || !connected.first().at(0).toBool())
            return nullptr;
        if (size)
            *size = connected.first().at(3).toSize();
        return manage().getDevice(m_sim->serial(phone));
    }

private slots:
    void initTestCase()
    {
        PhoneSimFixture::Options o;
        o.phones = 4;
        o.size = QSize(1080, 2340);
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        // Every adb child of the code under test talks to the private server.
        m_sim->useAdbEnvironmentHere();
    }
    void cleanupTestCase()
    {
        manage().disconnectAllDevice();
        m_sim.reset();
    }

    void wholeSession()
    {
        QSize size;
        QPointer<qsc::IDevice> session = connectPhone(0, &size);
        QVERIFY(session);
        // 1080x2340 limited to 720 on its long side (the server rounds the short one).
        QCOMPARE(size.height(), 720);
        QVERIFY2(qAbs(size.width() - 332) <= 8, qPrintable(QString::number(size.width())));

        RecordingObserver observer;
        session->registerDeviceObserver(&observer);
        session->registerDeviceObserver(&observer); // once only
        QTRY_VERIFY_WITH_TIMEOUT(observer.frames >= 3, 15000);
        QCOMPARE(observer.lastSize, size);

        // A click at the centre of a half-size view lands at the centre of the picture.
        const QSize view = size / 2;
        const QPointF centre(view.width() / 2.0, view.height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, centre, centre, centre, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, centre, centre, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        session->mouseEvent(&press, size, view);
        session->mouseEvent(&release, size, view);
        QCOMPARE(observer.mice, 2); // observers hear every operation
        QJsonObject touch;
        QVERIFY(m_sim->waitForEvent(0, QStringLiteral("control"), [](const QJsonObject &e) {
            return controlMsg(e, QStringLiteral("inject_touch")) && e.value(QStringLiteral("action")).toInt() == 1;
        }, 10000, &touch));
        QCOMPARE(touch.value(QStringLiteral("x")).toInt(), size.width() / 2);
        QCOMPARE(touch.value(QStringLiteral("y")).toInt(), 360);
        QCOMPARE(touch.value(QStringLiteral("width")).toInt(), size.width());

        session->postTextInput(QStringLiteral("héllo 世界"));
        QVERIFY(m_sim->waitForEvent(0, QStringLiteral("control"), [](const QJsonObject &e) {
            return controlMsg(e, QStringLiteral("inject_text")) && e.value(QStringLiteral("text")).toString() == QStringLiteral("héllo 世界");
        }, 10000));

        session->postGoBack();
        session->postGoHome();
        QCOMPARE(observer.backs, 1);
        for (int keycode : {4, 3}) {
            for (int action : {0, 1}) {
                QVERIFY2(m_sim->waitForEvent(0, QStringLiteral("control"), [=](const QJsonObject &e) {
                    return controlMsg(e, QStringLiteral("inject_keycode")) && e.value(QStringLiteral("keycode")).toInt() == keycode
                           && e.value(QStringLiteral("action")).toInt() == action;
                }, 10000), qPrintable(QStringLiteral("key %1 action %2").arg(keycode).arg(action)));
            }
        }

        // The phone's clipboard reaches the desktop.
        QVERIFY(m_sim->setClipboard(0, QStringLiteral("copied on the phone")));
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), QStringLiteral("copied on the phone"), 10000);

        // The app list answers the request with items, then the end.
        QSignalSpy items(session.data(), &qsc::IDevice::signalAppListItem);
        QSignalSpy finished(session.data(), &qsc::IDevice::signalAppListFinished);
        session->requestAppList(77);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toUInt(), 77u);
        QCOMPARE(finished.first().at(1).toInt(), items.size());
        QVERIFY(items.size() > 0);
        QVERIFY(items.first().at(1).toByteArray().split('|').size() >= 9);

        // A pushed file lands and its folder is scanned; an install runs "install -r".
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("note.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pushed through the session\n");
        }
        QSignalSpy transfers(session.data(), &qsc::IDevice::fileTransferFinished);
        session->pushFileRequest(file, QStringLiteral("/sdcard/Download/note.txt"));
        QVERIFY(transfers.wait(20000));
        QCOMPARE(transfers.first().at(0).toBool(), true);
        QCOMPARE(transfers.first().at(1).toBool(), false);
        QCOMPARE(m_sim->adbShell(0, QStringLiteral("cat /sdcard/Download/note.txt")).outText(),
                 QStringLiteral("pushed through the session"));
        QVERIFY(m_sim->waitForEvent(0, QStringLiteral("control"), [](const QJsonObject &e) {
            return controlMsg(e, QStringLiteral("scan_file")) && e.value(QStringLiteral("path")).toString() == QStringLiteral("/sdcard/Download/");
        }, 10000));

        const QString apk = dir.filePath(QStringLiteral("demo.apk"));
        {
            QFile f(apk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 package=com.example.demo label=Demo\n");
        }
        session->installApkRequest(apk);
        QTRY_COMPARE_WITH_TIMEOUT(transfers.size(), 2, 30000);
        QCOMPARE(transfers.last().at(0).toBool(), true);
        QCOMPARE(transfers.last().at(1).toBool(), true);
        QVERIFY(m_sim->waitForEvent(0, QStringLiteral("package_installed"), [](const QJsonObject &e) {
            return e.value(QStringLiteral("package")).toString() == QStringLiteral("com.example.demo");
        }, 10000));

        // An explicit end reports once and frees the key.
        session->deRegisterDeviceObserver(&observer);
        QSignalSpy disconnected(&manage(), &qsc::IDeviceManage::deviceDisconnected);
        QVERIFY(manage().disconnectDevice(m_sim->serial(0)));
        QCOMPARE(disconnected.size(), 1);
        QTRY_VERIFY(!manage().getDevice(m_sim->serial(0)));
        QVERIFY(m_sim->adbServerRunning());
    }

    void sessionEnds_data()
    {
        QTest::addColumn<int>("phone");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::newRow("server process exits") << 1 << "server-exit" << "";
        QTest::newRow("stream stops mid-packet") << 2 << "video-cut" << "";
    }
    void sessionEnds()
    {
        QFETCH(int, phone);
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QPointer<qsc::IDevice> session = connectPhone(phone);
        QVERIFY(session);
        QSignalSpy disconnected(&manage(), &qsc::IDeviceManage::deviceDisconnected);
        // setFault waits for phonesim's answer while the event loop runs: the end may come before it returns.
        QVERIFY(m_sim->setFault(phone, fault, true, value));
        QTRY_VERIFY_WITH_TIMEOUT(!disconnected.isEmpty(), 20000);
        QCOMPARE(disconnected.first().first().toString(), m_sim->serial(phone));
        QTRY_VERIFY(!session);
        QVERIFY(m_sim->setFault(phone, fault, false));
        // The key is free for a new session.
        QVERIFY(connectPhone(phone));
        QVERIFY(manage().disconnectDevice(m_sim->serial(phone)));
    }

    // Quitting ends every session. A stop is not a fault: no critical line
    // (which would hide the real ones), also when the terminal's Ctrl+C, its
    // closing or a logout reached the sessions' adb children first.
    void shutdownLogsNoCritical_data()
    {
        QTest::addColumn<int>("signal"); // sent to the adb children before the sessions end; 0: none
        QTest::newRow("window closed") << 0;
        QTest::newRow("Ctrl+C in the terminal") << int(SIGINT);
        QTest::newRow("terminal closed") << int(SIGHUP);
        QTest::newRow("logout") << int(SIGTERM);
    }
    void shutdownLogsNoCritical()
    {
        QFETCH(int, signal);
        QVERIFY(connectPhone(0));
        QVERIFY(connectPhone(1));
        QStringList criticals;
        {
            std::lock_guard<std::mutex> lock(g_criticalsLock);
            g_criticals = &criticals;
        }
        const QtMessageHandler previous = qInstallMessageHandler(keepCriticals);
        {
            std::lock_guard<std::mutex> lock(g_criticalsLock);
            g_previousHandler = previous;
        }
        if (signal) {
            const QList<pid_t> servers = testsupport::childrenRunning("com.genymobile.scrcpy.Server");
            QCOMPARE(servers.size(), 2);
            for (pid_t pid : servers)
                ::kill(pid, signal);
            QTest::qWait(500);
        }
        manage().disconnectAllDevice(); // what the end of the event loop does
        QTest::qWait(500);
        qInstallMessageHandler(previous);
        {
            std::lock_guard<std::mutex> lock(g_criticalsLock);
            g_criticals = nullptr;
            g_previousHandler = nullptr;
        }
        QCOMPARE(criticals, QStringList());
        QTRY_VERIFY(!manage().getDevice(m_sim->serial(0)));
        QTRY_VERIFY(testsupport::childrenRunning("com.genymobile.scrcpy.Server").isEmpty());
    }

    // A push asked of a session that has just ended (its object not yet
    // gone) still gets its one report when the object goes mid-transfer.
    void pushOnEndedSessionIsReported()
    {
        QPointer<qsc::IDevice> session = connectPhone(2);
        QVERIFY(session);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.bin"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(32 * 1024 * 1024, 'b'));
        }
        QSignalSpy transfers(session.data(), &qsc::IDevice::fileTransferFinished);
        bool asked = false;
        auto pushOnEnd = connect(&manage(), &qsc::IDeviceManage::deviceDisconnected, this, [&](const QString &) {
            if (session) {
                session->pushFileRequest(file, QStringLiteral("/sdcard/Download/big.bin"));
                asked = true;
            }
        });
        QVERIFY(m_sim->setFault(2, QStringLiteral("server-exit"), true));
        QTRY_VERIFY_WITH_TIMEOUT(!session, 20000);
        disconnect(pushOnEnd);
        QVERIFY(asked);
        QCOMPARE(transfers.size(), 1);
        QCOMPARE(transfers.first().at(0).toBool(), false);
        QCOMPARE(transfers.first().at(1).toBool(), false);
        QVERIFY(m_sim->setFault(2, QStringLiteral("server-exit"), false));
    }

    void unsupportedDeviceMessageClosesControl()
    {
        QPointer<qsc::IDevice> session = connectPhone(3);
        QVERIFY(session);
        RecordingObserver observer;
        session->registerDeviceObserver(&observer);
        QTest::ignoreMessage(QtWarningMsg, "Unsupported device msg type: 6");
        QTest::ignoreMessage(QtCriticalMsg, "Unsupported device message; closing control socket");
        QVERIFY(m_sim->setFault(3, QStringLiteral("bad-device-msg"), true));
        QVERIFY(m_sim->waitForEvent(3, QStringLiteral("device_msg"), nullptr, 10000));
        // The console closed its control connection; the phone's server may then end the
        // session too. Either way nothing crashes, and input to a closed connection is dropped.
        QTest::qWait(1000);
        if (session)
            session->postGoBack();
        QTest::qWait(300);
        if (session)
            session->deRegisterDeviceObserver(&observer);
        manage().disconnectDevice(m_sim->serial(3));
    }
};

QTEST_MAIN(TestSessionEndToEnd)
#include "tst_session_e2e.moc"
