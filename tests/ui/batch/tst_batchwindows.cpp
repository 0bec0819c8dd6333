// The batch windows reached from the running console's sidebar, against five
// simulated phones behind the real adb: "Send file" with moving progress,
// "Install apk" listing the phone that refused and retrying it alone, the
// device group window tagging phones, fault detection counting an
// unauthorized phone, and the LAN scan finding and connecting phones on
// loopback only. Each window is photographed in both themes and languages.
#include "batch/pushfileviewmodel.h"
#include "discovery/scanwifibridge.h"
#include "displayguard.h"
#include "mainwindowworld.h"
#include "quickitems.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlProperty>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// Five phones; the scan test expects exactly this many found, and the group test expects this many
// rows.
constexpr int kPhones = 5;
}

// The slots run in declaration order and depend on each other. sendFileShowsMovingProgress uses
// the push window that sidebarOpensTheWindows leaves open. scanSelectionCheckAndStop uses the scan
// window and ranges left by scanFindsAndConnectsPhones. Fault and selection changes persist across
// tests.
class TestBatchWindows : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;
    // Holds the files pushed and installed; QTemporaryDir removes the folder when the test object
    // is destroyed.
    QTemporaryDir m_files;
    // First phone port given to phonesim with --base-port, so the scan test can name the range
    // m_basePort to m_basePort + kPhones.
    int m_basePort = 0;

    QObject *config() const { return qvariant_cast<QObject *>(m_world.window->property("config")); }
    // Tool windows are found as QQuickWindow children of the main window by object name; null when
    // absent.
    QQuickWindow *toolWindow(const char *name) const
    {
        return m_world.window->findChild<QQuickWindow *>(QLatin1String(name));
    }
    static QQuickItem *item(QQuickWindow *window, const QString &name) { return quickitems::find(window, name); }
    // The object the documents of the main window see as singleton `name`.
    template <typename T> T *documentSingleton(const char *name) const
    {
        // Asks the main window's engine for the singleton registered as VarelGroupControl 1.0
        // `name`. The test and the QML documents then act on the same object.
        return m_world.engine->singletonInstance<T *>(qmlTypeId("VarelGroupControl", 1, 0, name));
    }
    QString toastText() const
    {
        QObject *t = m_world.window->findChild<QObject *>(QStringLiteral("mainToast"));
        return t ? t->property("message").toString() : QString();
    }
    // A null or disabled target fails here, and the QVERIFY returns from click only. Checking
    // isEnabled keeps a click on a disabled control from passing silently.
    static void click(QQuickWindow *window, QQuickItem *target, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        QVERIFY2(target->isEnabled(), qPrintable(target->objectName() + " is disabled"));
        QTest::mouseClick(window, button, modifiers, MainWindowWorld::at(target, 0.5, 0.5));
    }
    // Sidebar entries are named "sidebar_" plus the id; for example "sendFile" gives
    // "sidebar_sendFile".
    void clickSidebar(const QString &id)
    {
        click(m_world.window, item(m_world.window, QStringLiteral("sidebar_") + id));
    }
    QString fileUrl(const QString &name, const QByteArray &data)
    {
        QFile f(m_files.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            return QString();
        return QUrl::fromLocalFile(f.fileName()).toString();
    }
    // Sets every phone's selection flag; phones not in the list are deselected.
    void selectOnly(const QList<int> &phones)
    {
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setSelect(phones.contains(i));
    }
    // Items of a view's delegates with this object name, top to bottom, left to right.
    static QList<QQuickItem *> delegates(QQuickItem *view, const QString &name)
    {
        // Walks the whole subtree breadth first and keeps visible matches only.
        QList<QQuickItem *> out;
        QList<QQuickItem *> todo = view->childItems();
        while (!todo.isEmpty()) {
            QQuickItem *i = todo.takeFirst();
            if (i->objectName() == name && i->isVisible())
                out << i;
            todo << i->childItems();
        }
        // Orders by scene position, top to bottom and then left to right, because the walk follows
        // child order. For example, a row at y=10 comes before a row at y=40; two cells at the
        // same y are ordered by x.
        std::sort(out.begin(), out.end(), [](QQuickItem *a, QQuickItem *b) {
            const QPointF pa = a->mapToScene(QPointF()), pb = b->mapToScene(QPointF());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return out;
    }

    // Every theme and language, one file each: <name>-<dark|light>-<en|zh_CN>.png.
    void shootAll(QQuickWindow *window, const QString &name)
    {
        // Two languages times two themes gives four pictures per window, such as
        // sendfile-dark-en.png.
        for (const char *language : {"en", "zh_CN"}) {
            for (bool dark : {true, false}) {
                QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, QLatin1String(language)));
                // The tool window is raised before the grab, with 400 ms for the new look to
                // repaint.
                window->raise();
                QTest::qWait(400);
                const QString file =
                    QStringLiteral(SCREENSHOT_DIR "/%1-%2-%3.png")
                        .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"), QLatin1String(language));
                QVERIFY(window->grabWindow().save(file));
                qInfo().noquote() << "screenshot:" << file;
            }
        }
        // Leaves the dark English look, which later tests' English toast texts rely on.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, true, QStringLiteral("en")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        // The phones get a 480×854 screen.
        auto o = MainWindowWorld::replayPhones(kPhones, 5, QSize(480, 854));
        // The free port becomes phonesim's first phone port; the LAN scan later targets this
        // range.
        m_basePort = testsupport::PhoneSimFixture::freeTcpPort();
        o.extraArgs << QStringLiteral("--base-port") << QString::number(m_basePort);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // Every phone must already have a device object before any test runs.
        for (int i = 0; i < kPhones; ++i)
            QVERIFY(m_world.device(i));
    }
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    // The push windows open only on a selection; the other three open anyway.
    void sidebarOpensTheWindows()
    {
        // With nothing selected, "Send file" shows the tip and its window must stay hidden.
        selectOnly({});
        clickSidebar(QStringLiteral("sendFile"));
        QTRY_COMPARE(toastText(), QStringLiteral("Please select device first"));
        QVERIFY(!toolWindow("pushFileWindow")->isVisible());
        const QList<QPair<QString, const char *>> windows = {
            {"faultDetect", "faultDetectWindow"}, {"deviceGroup", "deviceGroupWindow"}, {"scanWifi", "scanWifiWindow"}};
        // A second click on the same sidebar entry must hide the window that the first click
        // opened.
        for (const auto &w : windows) {
            clickSidebar(w.first);
            QTRY_VERIFY(toolWindow(w.second)->isVisible());
            clickSidebar(w.first);
            QTRY_VERIFY(!toolWindow(w.second)->isVisible());
        }
        // With four phones selected the push window opens; it is left open for the next test.
        selectOnly({0, 1, 2, 3});
        clickSidebar(QStringLiteral("sendFile"));
        QQuickWindow *push = toolWindow("pushFileWindow");
        QTRY_VERIFY(push->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(push));
        QCOMPARE(item(push, QStringLiteral("deviceCountText"))->property("text").toString(),
                 QStringLiteral("Selected devices: 4"));
    }

    // Four phones, a large file among three: the bar moves during the push,
    // each phone's cell ends ticked, and the final toast says so.
    void sendFileShowsMovingProgress()
    {
        // Relies on the push window left open by sidebarOpensTheWindows.
        QQuickWindow *push = toolWindow("pushFileWindow");
        QVERIFY(push->isVisible());
        // 16 MiB is a multiple of 4, so every 32-bit write of random words stays inside the
        // buffer.
        QByteArray big(16 * 1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < big.size(); i += 4)
            *reinterpret_cast<quint32 *>(big.data() + i) = QRandomGenerator::global()->generate();
        const QStringList urls = {fileUrl(QStringLiteral("film.bin"), big),
                                  fileUrl(QStringLiteral("read me.txt"), "hi\n"),
                                  fileUrl(QStringLiteral("list.csv"), "a,b\n1,2\n")};
        // setFiles takes the URL strings as one QVariant list.
        QMetaObject::invokeMethod(push, "setFiles", Q_ARG(QVariant, urls));
        QCOMPARE(item(push, QStringLiteral("fileCountText"))->property("text").toString(),
                 QStringLiteral("Selected files: 3"));
        QVERIFY(item(push, QStringLiteral("fileListText"))
                    ->property("text")
                    .toString()
                    .contains(QLatin1String("read me.txt")));

        QQuickItem *bar = item(push, QStringLiteral("pushProgressBar"));
        // Clears the values recorded by noteValue before this push.
        m_values.clear();
        // Each change of the bar's value calls noteValue, which records it.
        QQmlProperty(bar, QStringLiteral("value")).connectNotifySignal(this, metaObject()->indexOfSlot("noteValue()"));
        click(push, item(push, QStringLiteral("startButton")));
        QTRY_VERIFY(push->property("isRunning").toBool());
        // The whole push has up to 60 s to end in the finished toast.
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Send file finished"), 60000);
        QVERIFY(!push->property("isRunning").toBool());
        const QList<double> values = m_values;
        // At least three recorded values must lie strictly between 0.01 and 0.33, and no value may
        // be below the one before it.
        int inside = 0;
        for (int i = 0; i < values.size(); ++i) {
            inside += values[i] > 0.01 && values[i] < 0.33 ? 1 : 0;
            if (i > 0)
                QVERIFY(values[i] >= values[i - 1]);
        }
        QVERIFY2(inside >= 3, qPrintable(QStringLiteral("%1 steps during the first phone's large file").arg(inside)));
        // The bar must end at exactly 1.0.
        QCOMPARE(bar->property("value").toDouble(), 1.0);
        // The delegates are looked for under the parent of deviceCells.
        const QList<QQuickItem *> cells =
            delegates(item(push, QStringLiteral("deviceCells"))->parentItem(), QStringLiteral("deviceCell"));
        QCOMPARE(cells.size(), 4);
        for (QQuickItem *cell : cells)
            QCOMPARE(cell->property("phoneState").toInt(), 3);
        QJsonObject pushed;
        // The push happened already; waitForEvent also finds past events, so 1000 ms is enough.
        // Index 3 is the fourth selected phone.
        QVERIFY(m_world.sim->waitForEvent(
            3, QStringLiteral("push"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("path")).toString() == QLatin1String("/sdcard/Download/film.bin");
            },
            1000, &pushed));
        // The recorded size must equal the 16777216 bytes generated above.
        QCOMPARE(pushed.value(QStringLiteral("size")).toInt(), big.size());
        shootAll(push, QStringLiteral("sendfile"));
        push->close();
        QTRY_VERIFY(!push->isVisible());
    }

    // Every phone gets the APK but phone 4, which refuses with its own words;
    // after it has room again "Retry failed" installs it there alone.
    void installApkListsTheRefusingPhone()
    {
        // Index 3 is the fourth phone. Its install-fail fault makes only that phone refuse.
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("install-fail"), true));
        selectOnly({0, 1, 2, 3, 4});
        clickSidebar(QStringLiteral("installApk"));
        QQuickWindow *install = toolWindow("installApkWindow");
        QTRY_VERIFY(install->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(install));
        QMetaObject::invokeMethod(
            install, "setFiles",
            Q_ARG(QVariant, QStringList{fileUrl(QStringLiteral("shop.apk"), "package=com.sim.shop\n")}));
        click(install, item(install, QStringLiteral("startButton")));
        // The phone's displayed number prefixes its line in the failure summary.
        const int number = m_world.device(3)->number();
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Install apk finished, 1 of 5 devices failed"), 60000);
        QCOMPARE(item(install, QStringLiteral("failedCountText"))->property("text").toString(),
                 QStringLiteral("Failed devices: 1"));
        auto *job = qobject_cast<PushFileViewModel *>(qvariant_cast<QObject *>(install->property("viewModel")));
        QVERIFY(job);
        const QString failures = job->resultModel()->failureSummary();
        QCOMPARE(failures, QStringLiteral("%1: shop.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]").arg(number));
        // Every phone but index 3 must list the package afterwards.
        for (int i = 0; i < kPhones; ++i) {
            const bool has = m_world.sim->adbShell(i, QStringLiteral("pm list packages com.sim.shop"))
                                 .outText()
                                 .contains(QLatin1String("com.sim.shop"));
            QCOMPARE(has, i != 3);
        }
        shootAll(install, QStringLiteral("installapk"));

        // The fault is cleared so that the retry can succeed on that phone.
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("install-fail"), false));
        // Baseline of install events on phone 0. The count must not change, which shows the retry
        // targets only the failed phone.
        const int before = m_world.sim->eventCount(0, QStringLiteral("install"));
        click(install, item(install, QStringLiteral("retryFailedButton")));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Install apk finished"), 60000);
        QCOMPARE(item(install, QStringLiteral("failedCountText"))->property("text").toString(),
                 QStringLiteral("Failed devices: 0"));
        QVERIFY(m_world.sim->adbShell(3, QStringLiteral("pm list packages com.sim.shop"))
                    .outText()
                    .contains("com.sim.shop"));
        QCOMPARE(m_world.sim->eventCount(0, QStringLiteral("install")), before);
        install->close();
        QTRY_VERIFY(!install->isVisible());
    }

    // Tag two of five devices into a new group, untag one; the window's check
    // marks never touch the main window's selection.
    void deviceGroupTagsPhones()
    {
        // Main-window selection of phones 0 and 4; at the end of the test it must be unchanged.
        selectOnly({0, 4});
        clickSidebar(QStringLiteral("deviceGroup"));
        QQuickWindow *groups = toolWindow("deviceGroupWindow");
        QTRY_VERIFY(groups->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(groups));
        // With no row ticked, the tag button starts disabled.
        QVERIFY(!item(groups, QStringLiteral("tagButton"))->isEnabled());

        click(groups, item(groups, QStringLiteral("addGroupButton")));
        QObject *popup = groups->findChild<QObject *>(QStringLiteral("addGroupPopup"));
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        popup->findChild<QQuickItem *>(QStringLiteral("inputField"))->setProperty("text", QStringLiteral("Shelf A"));
        click(groups, popup->findChild<QQuickItem *>(QStringLiteral("okButton")));
        QTRY_VERIFY(!popup->property("opened").toBool());
        // The group just made must be the window's current one with a positive id.
        const int groupId = groups->property("currentGroupId").toInt();
        QVERIFY(groupId > 0);

        QQuickItem *deviceView = item(groups, QStringLiteral("deviceListView"));
        // Waits until all five device rows exist before reading them.
        QTRY_COMPARE(delegates(deviceView, QStringLiteral("deviceRow")).size(), kPhones);
        QList<QQuickItem *> rows = delegates(deviceView, QStringLiteral("deviceRow"));
        // A plain click ticks one row only, Ctrl adds one; a Shift click ticks the range.
        click(groups, rows[0]);
        click(groups, rows[3], Qt::ShiftModifier);
        for (int r = 0; r < kPhones; ++r)
            QCOMPARE(rows[r]->property("ticked").toBool(), r <= 3);
        // A plain click on row 4 leaves only row 4 ticked; Ctrl on row 1 adds it.
        click(groups, rows[4]);
        click(groups, rows[1], Qt::ControlModifier);
        for (int r = 0; r < kPhones; ++r)
            QCOMPARE(rows[r]->property("ticked").toBool(), r == 1 || r == 4);
        // A ticked row's click unticks it; Ctrl adds another.
        click(groups, rows[4]);
        click(groups, rows[2], Qt::ControlModifier);
        for (int r = 0; r < kPhones; ++r)
            QCOMPARE(rows[r]->property("ticked").toBool(), r == 1 || r == 2);
        // Not every row is ticked, so the header box still reads "Select all".
        QVERIFY(item(groups, QStringLiteral("deviceHeaderBox"))->property("text").toString() ==
                QLatin1String("Select all"));
        // Serials are read from the ticked rows before tagging.
        const QStringList tagged = {rows[1]->property("serial").toString(), rows[2]->property("serial").toString()};
        click(groups, item(groups, QStringLiteral("tagButton")));
        // Only the two tagged phones carry the new group id; every other phone has 0.
        for (int i = 0; i < kPhones; ++i) {
            QmlDevice *d = m_world.device(i);
            QCOMPARE(d->groupId(), tagged.contains(d->serial()) ? groupId : 0);
        }
        QQuickItem *memberView = item(groups, QStringLiteral("memberListView"));
        QTRY_COMPARE(delegates(memberView, QStringLiteral("deviceRow")).size(), 2);
        shootAll(groups, QStringLiteral("devicegroup"));

        // Tick the first member and untag it, leaving one member.
        QList<QQuickItem *> members = delegates(memberView, QStringLiteral("deviceRow"));
        // Read before the untag: the member list's rows are made anew then.
        const QString untagged = members[0]->property("serial").toString();
        click(groups, members[0]);
        click(groups, item(groups, QStringLiteral("untagButton")));
        QTRY_COMPARE(delegates(memberView, QStringLiteral("deviceRow")).size(), 1);
        // The untagged phone goes back to 0. The window's ticks never changed the main selection,
        // which is still phones 0 and 4.
        for (int i = 0; i < kPhones; ++i) {
            QmlDevice *d = m_world.device(i);
            const bool inGroup = tagged.contains(d->serial()) && d->serial() != untagged;
            QCOMPARE(d->groupId(), inGroup ? groupId : 0);
            QCOMPARE(d->select(), i == 0 || i == 4);
        }
        groups->close();
        QTRY_VERIFY(!groups->isVisible());
    }

    // One phone turns unauthorized: shown on opening, and a later change only after "Update".
    void faultDetectCountsUnauthorized()
    {
        // Phone index 4 turns unauthorized; the test waits up to 20 s for the device object to
        // show it before opening the window.
        QVERIFY(m_world.sim->setFault(4, QStringLiteral("unauthorized"), true));
        QTRY_COMPARE_WITH_TIMEOUT(m_world.device(4)->deviceState(), int(QmlDevice::Unauthorized), 20000);
        clickSidebar(QStringLiteral("faultDetect"));
        QQuickWindow *fault = toolWindow("faultDetectWindow");
        QTRY_VERIFY(fault->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(fault));
        auto text = [&](const char *name) { return item(fault, QLatin1String(name))->property("text").toString(); };
        QCOMPARE(text("totalCountText"), QStringLiteral("Devices: 5"));
        QCOMPARE(text("connectedCountText"), QStringLiteral("Connected: 4"));
        QCOMPARE(text("unauthorizedCountText"), QStringLiteral("Unauthorized: 1"));
        QCOMPARE(text("offlineCountText"), QStringLiteral("Offline: 0"));
        shootAll(fault, QStringLiteral("faultdetect"));

        QVERIFY(m_world.sim->setFault(4, QStringLiteral("unauthorized"), false));
        QTRY_VERIFY_WITH_TIMEOUT(m_world.device(4)->deviceState() != int(QmlDevice::Unauthorized), 20000);
        // The phone is authorized again, but the count still shows 1. The window does not refresh
        // on its own.
        QCOMPARE(text("unauthorizedCountText"), QStringLiteral("Unauthorized: 1"));
        // After Update, the counts are checked right away without QTRY, so the recount must be
        // done when the click returns.
        click(fault, item(fault, QStringLiteral("updateButton")));
        QCOMPARE(text("unauthorizedCountText"), QStringLiteral("Unauthorized: 0"));
        QCOMPARE(text("connectedCountText"), QStringLiteral("Connected: 5"));
        fault->close();
        QTRY_VERIFY(!fault->isVisible());
    }

    // Two phones dropped from adb come back through the scan of a loopback
    // range over the phones' ports; nothing outside the range is probed.
    void scanFindsAndConnectsPhones()
    {
        // Phones 0 and 1 are disconnected through the private adb server.
        for (int i : {0, 1})
            QVERIFY(m_world.sim->adb({"disconnect", m_world.sim->serial(i)}).ok());
        // Each disconnected phone must either lose its device object or show Offline.
        for (int i : {0, 1})
            QTRY_VERIFY_WITH_TIMEOUT(!m_world.device(i) || m_world.device(i)->deviceState() == QmlDevice::Offline,
                                     20000);

        clickSidebar(QStringLiteral("scanWifi"));
        QQuickWindow *scan = toolWindow("scanWifiWindow");
        QTRY_VERIFY(scan->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(scan));
        item(scan, QStringLiteral("startIpField"))->setProperty("text", QStringLiteral("127.0.0.1"));
        item(scan, QStringLiteral("stopIpField"))->setProperty("text", QStringLiteral("127.0.0.2"));
        item(scan, QStringLiteral("startPortField"))->setProperty("text", QString::number(m_basePort));
        item(scan, QStringLiteral("stopPortField"))->setProperty("text", QString::number(m_basePort + kPhones));
        // Saving must give exactly one range row, starting at 127.0.0.1.
        click(scan, item(scan, QStringLiteral("saveRangeButton")));
        auto *ranges = documentSingleton<ScanWifiBridge>("ScanWifiViewModel");
        QVERIFY(ranges);
        QCOMPARE(ranges->rowCount(), 1);
        QCOMPARE(ranges->ranges().first().startIp, QStringLiteral("127.0.0.1"));

        // Records each wifiDeviceFound signal of the singleton, with its arguments.
        QSignalSpy found(ranges, &ScanWifiBridge::wifiDeviceFound);
        click(scan, item(scan, QStringLiteral("scanButton")));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("Scan wifi finished, found 5 devices"), 20000);
        QCOMPARE(found.count(), kPhones);
        for (const QList<QVariant> &args : found)
            QCOMPARE(args.at(0).toString(), QStringLiteral("127.0.0.1"));
        // The phones dropped above must come back as connected and not unauthorized.
        for (int i : {0, 1})
            QTRY_VERIFY_WITH_TIMEOUT(m_world.device(i) && m_world.device(i)->deviceState() >= QmlDevice::Connected &&
                                         m_world.device(i)->deviceState() != QmlDevice::Unauthorized,
                                     20000);
        // The window's own counter must agree: five found, five connected.
        QTRY_COMPARE(item(scan, QStringLiteral("foundText"))->property("text").toString(),
                     QStringLiteral("Found: 5, connected: 5"));
        shootAll(scan, QStringLiteral("scanwifi"));
    }

    // The selection check: nothing selected, or more than 1024 endpoints,
    // gives the message and probes nothing; Stop ends a running scan at once.
    void scanSelectionCheckAndStop()
    {
        // Relies on the scan window and the saved range left by scanFindsAndConnectsPhones.
        QQuickWindow *scan = toolWindow("scanWifiWindow");
        QVERIFY(scan->isVisible());
        auto *ranges = documentSingleton<ScanWifiBridge>("ScanWifiViewModel");
        // With no range selected the scan button is disabled, so the scan is invoked directly
        // below.
        ranges->selectAllIpRange(false);
        QVERIFY(!item(scan, QStringLiteral("scanButton"))->isEnabled());
        // The toast is cleared so that the comparison sees only the message of this attempt.
        m_world.window->findChild<QObject *>(QStringLiteral("mainToast"))->setProperty("message", QString());
        QMetaObject::invokeMethod(scan, "scan");
        QCOMPARE(toastText(), QStringLiteral("Invalid ip or port range or scope too large"));
        QVERIFY(!ranges->isScanning());

        // 1025 addresses of one port: one too many.
        ranges->addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.4.1"), QStringLiteral("9"),
                           QStringLiteral("9"));
        m_world.window->findChild<QObject *>(QStringLiteral("mainToast"))->setProperty("message", QString());
        click(scan, item(scan, QStringLiteral("scanButton")));
        QCOMPARE(toastText(), QStringLiteral("Invalid ip or port range or scope too large"));
        QVERIFY(!ranges->isScanning());
        // A rejected scan must leave no probe running.
        QCOMPARE(ranges->probesInFlight(), 0);

        // 1024 refused endpoints: a scan in progress, stopped.
        ranges->removeIpRange(ranges->ranges().last().id);
        ranges->addIpRange(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.4.0"), QStringLiteral("9"),
                           QStringLiteral("9"));
        // Deselects the first range, the loopback phones, so only the port-9 range is scanned.
        ranges->selectIpRange(ranges->ranges().first().id, false);
        m_world.window->findChild<QObject *>(QStringLiteral("mainToast"))->setProperty("message", QString());
        // The scan must be running as soon as the call returns; the window's flag is named
        // "scaning".
        QMetaObject::invokeMethod(scan, "scan");
        QVERIFY(ranges->isScanning());
        QVERIFY(scan->property("scaning").toBool());
        // Stop must end the scan at once: no probes in flight, the flag cleared and the bar back
        // at 0.
        click(scan, item(scan, QStringLiteral("stopScanButton")));
        QVERIFY(!ranges->isScanning());
        QCOMPARE(ranges->probesInFlight(), 0);
        QVERIFY(!scan->property("scaning").toBool());
        QCOMPARE(item(scan, QStringLiteral("scanProgressBar"))->property("value").toDouble(), 0.0);
        // After one second the toast must still be empty, so a stopped scan posts no finished
        // message.
        QTest::qWait(1000);
        QCOMPARE(toastText(), QString());

        // Hiding the window ends a scan too.
        QMetaObject::invokeMethod(scan, "scan");
        // Closing the window while a scan runs must stop it.
        QVERIFY(ranges->isScanning());
        scan->close();
        QTRY_VERIFY(!scan->isVisible());
        QVERIFY(!ranges->isScanning());
    }

    // The start-up scan with no saved ranges opens the window with the message.
    void autoScanWithoutRanges()
    {
        // Removes every saved range so that the start-up scan has nothing to scan.
        auto *ranges = documentSingleton<ScanWifiBridge>("ScanWifiViewModel");
        while (ranges->rowCount() > 0)
            ranges->removeIpRange(ranges->ranges().first().id);
        QQuickWindow *scan = toolWindow("scanWifiWindow");
        m_world.window->findChild<QObject *>(QStringLiteral("mainToast"))->setProperty("message", QString());
        // delayAutoScan must not open the window within 300 ms, and must open it within 3 s
        // showing the invalid-range message.
        QMetaObject::invokeMethod(scan, "delayAutoScan");
        QTest::qWait(300);
        QVERIFY(!scan->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(scan->isVisible(), 3000);
        QTRY_COMPARE(toastText(), QStringLiteral("Invalid ip or port range or scope too large"));
        scan->close();
    }

public slots:
    // Records every value of the progress bar; a sender that is not a QQuickItem is ignored.
    void noteValue()
    {
        auto *bar = qobject_cast<QQuickItem *>(sender());
        if (!bar)
            return;
        const double value = bar->property("value").toDouble();
        m_values << value;
        // One picture of the bar on its way.
        if (!m_shotMoving && value > 0.05 && value < 0.3) {
            // m_shotMoving is never reset, so only the first value between 0.05 and 0.3 in the run
            // gets a picture.
            m_shotMoving = true;
            bar->window()->grabWindow().save(QStringLiteral(SCREENSHOT_DIR "/sendfile-moving-dark-en.png"));
        }
    }

private:
    // Values of the push bar in the order they arrived; sendFileShowsMovingProgress clears it
    // before each push.
    QList<double> m_values;
    bool m_shotMoving = false;
};

// A custom main so that the display guard and platform are set before the application object
// exists.
int main(int argc, char *argv[])
{
    // Constructed first, so it lives through the whole run and is destroyed last.
    testsupport::DisplayGuard display;
    // Must be set before QGuiApplication is constructed, since that is when the platform plugin is
    // chosen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestBatchWindows test;
    // qExec runs the slots in declaration order and returns the number of failures as the exit
    // code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_batchwindows.moc"
