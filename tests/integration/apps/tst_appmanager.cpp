// The application manager against a mirrored simulated phone: the list with
// its icons over the control channel, the cache, a query while one runs, a
// forced refresh, the phone's list faults, the time-out, and phones that are
// not mirrored.
#include "apps/appmanagerbridge.h"
#include "mirrorworld.h"

#include <QDir>
#include <QImage>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QtTest>

// Slots run in declaration order against one shared phone, and later tests rely on earlier ones:
// forcedRefreshAsksThePhone leaves seven apps in the cache, which the fault, time-out and
// not-mirrored tests all expect. phonesNotMirrored stops mirroring, so it has to stay last.
class TestAppManager : public QObject
{
    Q_OBJECT

    MirrorWorld m_world;
    // Created in initTestCase only after phone 0 is mirroring, and reset in cleanupTestCase before
    // the world stops, because the bridge is handed the world's mirror pointer.
    std::unique_ptr<AppManagerBridge> m_apps;
    // Serial of phone 0, the only phone that is ever mirrored; phone 1 is used only as the
    // unmirrored case.
    QString m_serial;                    // mirrored
    // Expected item count for a fresh list. The forced refresh installs one more app, and from
    // then on the cache holds kPhoneApps + 1.
    static constexpr int kPhoneApps = 6; // the simulated phone's preinstalled apps

    // Counts phone 0's control-channel messages that mention app_list. When the count is unchanged
    // across a query, the answer came from the cache and the phone was never asked.
    int appListRequests() const
    {
        int n = 0;
        // Each matching event adds the bool from contains(), which is 0 or 1.
        for (const QJsonObject &e : m_world.sim->events(0, QStringLiteral("control")))
            n += e.value(QStringLiteral("msg")).toString().contains(QLatin1String("app_list"));
        return n;
    }
    // Repeater delegates have no object parent: look through the item tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        // A null root gives null. A node whose own name matches ends the search at once, so the
        // first match depth-first in child order wins.
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    // Waits for the query's end and returns its arguments.
    static QList<QVariant> finished(QSignalSpy &spy, int timeoutMs = 5000)
    {
        // The signal may already be in the spy if it was emitted during the call itself, so it
        // waits only when the spy is empty. On a time-out it returns an empty list, and the
        // caller's QCOMPARE then fails instead of takeFirst running on an empty spy.
        if (spy.isEmpty() && !spy.wait(timeoutMs))
            return {};
        // takeFirst removes the entry, so the next call on the same spy sees the next query's end.
        return spy.takeFirst();
    }

private slots:
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        // A second phone is started so phonesNotMirrored has a serial that was never mirrored.
        o.phones = 2;
        o.size = QSize(720, 1280);
        o.replay = QStringLiteral("auto");
        QVERIFY2(m_world.start(o), qPrintable(m_world.sim->errorString()));
        m_serial = m_world.sim->serial(0);
        m_world.mirror->startMirror(m_serial, true);
        // The bridge is built only after the Mirroring state is reached, so the first query finds
        // a live connection.
        QVERIFY(m_world.waitForState(0, QmlDevice::Mirroring));
        // No command bridge is passed; this test uses only the list and icon queries.
        m_apps = std::make_unique<AppManagerBridge>(m_world.mirror.get(), &qsc::IDeviceManage::getInstance(), nullptr);
    }
    void cleanupTestCase()
    {
        m_apps.reset();
        m_world.stop();
    }

    void listWithIconsFillsTheCache()
    {
        QSignalSpy started(m_apps.get(), &AppManagerBridge::appQueryStarted);
        QSignalSpy ready(m_apps.get(), &AppManagerBridge::appReady);
        QSignalSpy cached(m_apps.get(), &AppManagerBridge::cachedAppReady);
        QSignalSpy done(m_apps.get(), &AppManagerBridge::appQueryFinished);
        QSignalSpy icons(m_apps.get(), &AppManagerBridge::appIconReady);
        m_apps->queryApps(m_serial);
        // appQueryStarted is checked with no wait, so it has to be emitted inside queryApps
        // itself.
        QCOMPARE(started.count(), 1);
        QVERIFY(m_apps->isListQueryInProgress(m_serial));
        const QList<QVariant> end = finished(done);
        // The end carries serial, success, status and a fourth flag. The flag is true whenever the
        // phone was asked, including faults and the time-out, and false when the cache or a
        // missing connection answered.
        QCOMPARE(end, (QList<QVariant>{m_serial, true, QString(), true}));
        QVERIFY(!m_apps->isListQueryInProgress(m_serial));
        // On a phone answer every app arrives through appReady and none through cachedAppReady.
        QCOMPARE(ready.count(), kPhoneApps);
        QCOMPARE(cached.count(), 0);
        QStringList packages;
        // The second appReady argument is the app's map. Its order is kept in packages so it can
        // be checked against the cached order later.
        for (const QList<QVariant> &args : ready)
            packages << args.at(1).toMap().value(QStringLiteral("packageName")).toString();
        QVERIFY(packages.contains(QStringLiteral("com.example.notes")));
        const QVariantMap notes = ready.at(packages.indexOf(QStringLiteral("com.example.notes"))).at(1).toMap();
        QCOMPARE(notes.value(QStringLiteral("displayName")).toString(), QStringLiteral("Notes"));
        QCOMPARE(notes.value(QStringLiteral("versionName")).toString(), QStringLiteral("2.3.1"));
        QCOMPARE(notes.value(QStringLiteral("versionCode")).toInt(), 231);
        QCOMPARE(notes.value(QStringLiteral("system")).toBool(), false);

        // Every listed app's icon arrives and can be shown from its data address.
        QTRY_COMPARE_WITH_TIMEOUT(icons.count(), kPhoneApps, 5000);
        for (const QList<QVariant> &args : icons) {
            QCOMPARE(args.at(0).toString(), m_serial);
            // The fourth argument is the icon's success flag; the fifth, an error text, is printed
            // if it fails.
            QVERIFY2(args.at(3).toBool(), qPrintable(args.at(4).toString()));
        }
        const QString url = m_apps->appIconDataUrl(m_serial, QStringLiteral("com.example.notes"));
        QVERIFY(url.startsWith(QLatin1String("data:image/png;base64,")));
        QImage image;
        // mid(22) skips "data:image/png;base64,", which is exactly 22 characters, leaving only the
        // base64 payload.
        QVERIFY(image.loadFromData(QByteArray::fromBase64(url.mid(22).toLatin1()), "PNG"));
        QCOMPARE(image.size(), QSize(96, 96));
        // A package with no icon gives an empty address, not a placeholder.
        QVERIFY(m_apps->appIconDataUrl(m_serial, QStringLiteral("no.such.app")).isEmpty());

        // The next query is answered from the cache, in the same order.
        ready.clear();
        // Snapshot of the request count; it must be the same after the cached query.
        const int requests = appListRequests();
        m_apps->queryApps(m_serial);
        // A cached answer ends with success, status CACHE_HIT and the fourth flag false.
        QCOMPARE(finished(done), (QList<QVariant>{m_serial, true, QStringLiteral("CACHE_HIT"), false}));
        QCOMPARE(cached.count(), kPhoneApps);
        // The cached replay keeps the phone's order: its first item is the first package the phone
        // listed.
        QCOMPARE(cached.first().at(1).toMap().value(QStringLiteral("packageName")).toString(), packages.first());
        QCOMPARE(ready.count(), 0);
        QCOMPARE(appListRequests(), requests);
    }

    // A list document as the device menu would show it: each row's icon from
    // appIconDataUrl loads as an image.
    void harnessShowsTheListWithIcons()
    {
        // The cache from the previous test answers this query, so only cachedAppReady carries the
        // apps.
        QSignalSpy cached(m_apps.get(), &AppManagerBridge::cachedAppReady);
        QSignalSpy done(m_apps.get(), &AppManagerBridge::appQueryFinished);
        m_apps->queryApps(m_serial);
        QVERIFY(!finished(done).isEmpty());
        QVariantList apps;
        for (const QList<QVariant> &args : cached)
            apps << args.at(1);
        QCOMPARE(apps.size(), kPhoneApps);
        QQuickView view;
        // The harness QML reads these three context names, and it calls appManager for each row's
        // icon address.
        view.rootContext()->setContextProperty(QStringLiteral("appManager"), m_apps.get());
        view.rootContext()->setContextProperty(QStringLiteral("serial"), m_serial);
        view.rootContext()->setContextProperty(QStringLiteral("apps"), apps);
        view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("applistharness.qml")));
        // On a load failure only the number of QML errors is printed.
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(QString::number(view.errors().size())));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (const QVariant &app : apps) {
            // The harness names each icon delegate "icon_" plus its package, which is what
            // findItem searches for.
            const QString name = QStringLiteral("icon_") + app.toMap().value(QStringLiteral("packageName")).toString();
            QQuickItem *icon = findItem(view.rootObject(), name);
            QVERIFY2(icon, qPrintable(name));
            // Polled because the image may still be loading when the window is first exposed.
            QTRY_COMPARE(icon->property("status").toInt(), 1); // Image.Ready
            // sourceSize matches the 96 by 96 PNG that the bridge hands out for each app.
            QCOMPARE(icon->property("sourceSize").toSize(), QSize(96, 96));
        }
        const QSharedPointer<QQuickItemGrabResult> grab = view.rootObject()->grabToImage();
        QVERIFY(grab);
        QSignalSpy grabbed(grab.data(), &QQuickItemGrabResult::ready);
        // The grab result is filled in only after the next render, so the test waits for ready
        // before reading the image.
        QVERIFY(grabbed.wait(5000));
        const QImage shot = grab->image();
        QVERIFY(!shot.isNull());
        // SCREENSHOT_DIR is a string-literal macro; mkpath creates the folder if it is missing,
        // and save writes the shot beside it.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(shot.save(QStringLiteral(SCREENSHOT_DIR "/applist-harness.png")));
    }

    void iconQueryOfOneApp()
    {
        QSignalSpy icons(m_apps.get(), &AppManagerBridge::appIconReady);
        // A single-app icon query also answers through appIconReady, with the package as the
        // second argument.
        m_apps->queryAppIcon(m_serial, QStringLiteral("com.android.settings"), 32);
        QVERIFY(icons.wait(5000));
        QCOMPARE(icons.first().at(1).toString(), QStringLiteral("com.android.settings"));
        QVERIFY(icons.first().at(3).toBool());
        // The phone has no such app: an empty image and the icon error.
        icons.clear();
        m_apps->queryAppIcon(m_serial, QStringLiteral("no.such.app"));
        QVERIFY(icons.wait(5000));
        // An unknown package gives an empty image string, success false and the status
        // SERVER_ICON_ERROR_ followed by the package name.
        QCOMPARE(icons.first(), (QList<QVariant>{m_serial, QStringLiteral("no.such.app"), QString(), false,
                                                 QStringLiteral("SERVER_ICON_ERROR_no.such.app")}));
    }

    void forcedRefreshAsksThePhone()
    {
        QSignalSpy ready(m_apps.get(), &AppManagerBridge::appReady);
        QSignalSpy cached(m_apps.get(), &AppManagerBridge::cachedAppReady);
        QSignalSpy done(m_apps.get(), &AppManagerBridge::appQueryFinished);
        // A newly installed app shows only on a forced refresh.
        QVERIFY(m_world.sim
                    ->adbShell(0, QStringLiteral("echo package=com.example.fresh > /data/local/tmp/f.apk && "
                                                 "pm install /data/local/tmp/f.apk"))
                    .ok());
        // The second argument forces a refresh, which skips the cache; an unforced query would
        // still return the six cached apps.
        m_apps->queryApps(m_serial, true);
        QCOMPARE(finished(done), (QList<QVariant>{m_serial, true, QString(), true}));
        QCOMPARE(cached.count(), 0);
        // Seven apps: the six preinstalled plus com.example.fresh.
        QCOMPARE(ready.count(), kPhoneApps + 1);
        ready.clear();
        m_apps->queryApps(m_serial);
        QCOMPARE(finished(done).at(2).toString(), QStringLiteral("CACHE_HIT"));
        QCOMPARE(cached.count(), kPhoneApps + 1);
        // Removing the app on the phone does not touch the cache, which keeps seven entries for
        // the tests that follow.
        QVERIFY(m_world.sim->adbShell(0, QStringLiteral("pm uninstall com.example.fresh")).ok());
    }

    // Faults of the phone's answer; the cache (seven apps from the refresh above) stays.
    void listFaultsKeepTheCache_data()
    {
        // Each row gives a simulator fault, its value, the expected success and status. A list
        // error with code N gives SERVER_LIST_ERROR_N and failure; an empty list gives success
        // with an empty status.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("status");
        QTest::newRow("error code 3") << "list-error"
                                      << "3" << false << "SERVER_LIST_ERROR_3";
        QTest::newRow("error code 17") << "list-error"
                                       << "17" << false << "SERVER_LIST_ERROR_17";
        QTest::newRow("count 0") << "list-empty"
                                 << "" << true << "";
    }
    void listFaultsKeepTheCache()
    {
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QFETCH(bool, success);
        QFETCH(QString, status);
        // Arguments: phone 0, the fault name, on or off, and the fault's value.
        QVERIFY(m_world.sim->setFault(0, fault, true, value));
        QSignalSpy ready(m_apps.get(), &AppManagerBridge::appReady);
        QSignalSpy cached(m_apps.get(), &AppManagerBridge::cachedAppReady);
        QSignalSpy done(m_apps.get(), &AppManagerBridge::appQueryFinished);
        m_apps->queryApps(m_serial, true);
        // The fourth flag is true even on failure, because the phone was asked.
        QCOMPARE(finished(done), (QList<QVariant>{m_serial, success, status, true}));
        // An error or an empty answer sends no items, and the check at the end of the test shows
        // it leaves the seven cached apps in place.
        QCOMPARE(ready.count(), 0);
        // The fault is cleared before the cached query, so every row starts from a phone that
        // answers normally.
        QVERIFY(m_world.sim->setFault(0, fault, false));
        m_apps->queryApps(m_serial);
        QCOMPARE(finished(done).at(2).toString(), QStringLiteral("CACHE_HIT"));
        QCOMPARE(cached.count(), kPhoneApps + 1);
    }

    // The items come, the end never does: a second query while it runs only
    // says it started; after 8 s the time-out ends it, and the cache stays.
    void secondQueryWhileOneRunsThenTimeout()
    {
        // With list-hang the phone sends its items but never the end of the list.
        QVERIFY(m_world.sim->setFault(0, QStringLiteral("list-hang"), true));
        QSignalSpy started(m_apps.get(), &AppManagerBridge::appQueryStarted);
        QSignalSpy ready(m_apps.get(), &AppManagerBridge::appReady);
        QSignalSpy cached(m_apps.get(), &AppManagerBridge::cachedAppReady);
        QSignalSpy done(m_apps.get(), &AppManagerBridge::appQueryFinished);
        const int requests = appListRequests();
        m_apps->queryApps(m_serial, true);
        // Six items arrive, because com.example.fresh was uninstalled by the previous test.
        QTRY_COMPARE_WITH_TIMEOUT(ready.count(), kPhoneApps, 5000);
        // Two more queries, one unforced and one forced, while the first still runs: each only
        // emits appQueryStarted.
        m_apps->queryApps(m_serial);
        m_apps->queryApps(m_serial, true);
        // Three starts, yet no cache replay and no end while the first query is open.
        QCOMPARE(started.count(), 3);
        QCOMPARE(cached.count(), 0);
        QCOMPARE(done.count(), 0);
        // Only one app_list request reaches the phone for all three queries.
        QTRY_COMPARE_WITH_TIMEOUT(appListRequests(), requests + 1, 2000);
        // The wait allows kQueryTimeoutMs plus 4 s of margin. The time-out ends the query with
        // failure, status SERVER_LIST_TIMEOUT and the phone-asked flag true.
        QCOMPARE(finished(done, AppManagerBridge::kQueryTimeoutMs + 4000),
                 (QList<QVariant>{m_serial, false, QStringLiteral("SERVER_LIST_TIMEOUT"), true}));
        QVERIFY(!m_apps->isListQueryInProgress(m_serial));
        // The time-out does not send a new request.
        QCOMPARE(appListRequests(), requests + 1);
        QVERIFY(m_world.sim->setFault(0, QStringLiteral("list-hang"), false));
        m_apps->queryApps(m_serial);
        QCOMPARE(finished(done).at(2).toString(), QStringLiteral("CACHE_HIT"));
        // The six items that arrived during the hung query did not replace the cache, which still
        // holds seven.
        QCOMPARE(cached.count(), kPhoneApps + 1);
    }

    void phonesNotMirrored()
    {
        QSignalSpy cached(m_apps.get(), &AppManagerBridge::cachedAppReady);
        QSignalSpy done(m_apps.get(), &AppManagerBridge::appQueryFinished);
        // Never mirrored, nothing cached.
        const QString other = m_world.sim->serial(1);
        // Phone 1 was never mirrored, so even a forced query fails with
        // SERVER_NOT_CONNECTED_NO_CACHE and sends no items.
        m_apps->queryApps(other, true);
        QCOMPARE(finished(done),
                 (QList<QVariant>{other, false, QStringLiteral("SERVER_NOT_CONNECTED_NO_CACHE"), false}));
        QCOMPARE(cached.count(), 0);
        // Mirroring stopped: the forced refresh falls back on the last list.
        m_world.mirror->stopMirror(m_serial);
        QTRY_VERIFY(!m_world.mirror->isMirroring(m_serial));
        m_apps->queryApps(m_serial, true);
        QCOMPARE(finished(done),
                 (QList<QVariant>{m_serial, true, QStringLiteral("SERVER_NOT_CONNECTED_CACHE"), false}));
        QCOMPARE(cached.count(), kPhoneApps + 1);
        // Empty serial: nothing at all.
        QSignalSpy started(m_apps.get(), &AppManagerBridge::appQueryStarted);
        // An empty serial emits neither a start nor an end.
        m_apps->queryApps(QString());
        QCOMPARE(started.count(), 0);
        QCOMPARE(done.count(), 0);
    }
};

QTEST_MAIN(TestAppManager)
#include "tst_appmanager.moc"
