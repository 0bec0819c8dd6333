// The device menu in the running main window with four simulated phones:
// a right click opens it on the clicked phone, its entries act on exactly the
// selected phones and say how many succeeded, mirroring stops and starts by
// hand, "Auto mirror" takes effect at once, and a drag over the grid selects
// a block of tiles.
#include "displayguard.h"
#include "menuworld.h"
#include "services.h"

#include "devicelist/automirror.h"

#include <QPointer>

#include <algorithm>

namespace {
constexpr int kPhones = 4;
}

class TestDeviceMenu : public QObject
{
    Q_OBJECT

    MenuWorld m_world;

    QObject *menu() const { return m_world.object(QStringLiteral("deviceMenu")); }
    bool menuOpen() const { return menu() && menu()->property("opened").toBool(); }
    void openMenuOn(int phone)
    {
        // After a filter change the grid makes its tiles anew.
        QTRY_VERIFY(m_world.strip(phone));
        m_world.click(m_world.strip(phone), Qt::RightButton);
        QTRY_VERIFY(menuOpen());
    }
    void closeMenus()
    {
        QVERIFY(menu());
        // Closing one submenu can delete others' items on the spot: each is looked at only while it lives.
        QList<QPointer<QObject>> items;
        for (QObject *m : menu()->findChildren<QObject *>())
            items << m;
        for (const QPointer<QObject> &m : items) {
            if (m && m->metaObject()->indexOfMethod("dismiss()") >= 0 && m->property("opened").toBool())
                QMetaObject::invokeMethod(m, "close");
        }
        QMetaObject::invokeMethod(menu(), "close");
        QTRY_VERIFY(!menuOpen());
    }
    void choose(const QString &entryName)
    {
        QQuickItem *e = MenuWorld::entry(menu(), entryName);
        QVERIFY2(e, qPrintable(entryName));
        QTRY_VERIFY(e->isVisible() && e->width() > 0);
        m_world.click(e);
        QTRY_VERIFY(!menuOpen());
    }
    // The entries of an open menu whose text does not fit, named "<menu>/<text>".
    static QStringList cutEntries(QObject *m)
    {
        QStringList out;
        const int count = m->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(m, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            QQuickItem *text = entry ? qvariant_cast<QQuickItem *>(entry->property("contentItem")) : nullptr;
            if (text && text->property("truncated").toBool())
                out << m->objectName() + QLatin1Char('/') + text->property("text").toString();
        }
        return out;
    }
    // The entry that opens `subMenu` inside `menu`.
    static QQuickItem *entryOf(QObject *menu, QObject *subMenu)
    {
        for (QQuickItem *item : menu->findChildren<QQuickItem *>()) {
            if (qvariant_cast<QObject *>(item->property("subMenu")) == subMenu)
                return item;
        }
        return nullptr;
    }
    // Moves the pointer onto an entry and waits until it stays put: hovering makes
    // an entry current, and a menu taller than the window scrolls its current entry into view.
    void pointAt(QQuickItem *entry) const
    {
        QPoint last;
        QTRY_VERIFY([&] {
            const QPoint now = MainWindowWorld::at(entry, 0.5, 0.5);
            m_world.hover(entry);
            QTest::qWait(100);
            const bool still = now == last && now == MainWindowWorld::at(entry, 0.5, 0.5);
            last = now;
            return still;
        }());
    }
    QList<int> states() const
    {
        QList<int> out;
        for (int i = 0; i < kPhones; ++i)
            out << m_world.device(i)->deviceState();
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        auto o = MainWindowWorld::replayPhones(kPhones);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirroringCount() == kPhones, 60000);
        // From here on only the program's own automatic mirroring runs.
        m_world.retry.reset();
    }
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    // The clicked phone joins the selection; the menu knows which one it was.
    void rightClickSelectsAndOpens()
    {
        m_world.selectOnly({2});
        openMenuOn(0);
        QCOMPARE(m_world.selectedPhones(), QStringList({"0", "2"}));
        QCOMPARE(qvariant_cast<QObject *>(menu()->property("curDeviceViewModel")), m_world.device(0));
        auto *serialField = MenuWorld::entry(menu(), QStringLiteral("deviceInfo_SerialNo"));
        QVERIFY(serialField);
        QCOMPARE(serialField->property("text").toString(), m_world.sim->serial(0));
        closeMenus();
    }

    void screenshots()
    {
        // In every look no entry is cut: the menus grow to the longest translation.
        QStringList cut;
        m_world.selectOnly({0, 1});
        QVERIFY(m_world.shootLooks(
            QStringLiteral("devicemenu"),
            [this, &cut] {
                openMenuOn(1);
                cut << cutEntries(menu());
            },
            [this] { closeMenus(); }));
        // The submenus, opened by hovering their entries as a user does.
        const QList<QPair<QString, QString>> submenus{
            {QStringLiteral("varelActionsMenu"), QStringLiteral("varelactions")},
            {QStringLiteral("appManageMenu"), QStringLiteral("appmenu")},
            {QStringLiteral("orientationMenu"), QStringLiteral("orientation")},
            {QStringLiteral("deviceInfoMenu"), QStringLiteral("deviceinfo")},
            {QStringLiteral("imeMenu"), QStringLiteral("ime")}};
        for (const auto &sub : submenus) {
            QObject *subMenu = menu()->findChild<QObject *>(sub.first);
            QVERIFY2(subMenu, qPrintable(sub.first));
            auto show = [this, subMenu, &cut] {
                openMenuOn(1);
                subMenu->setProperty("visible", true);
                QTRY_VERIFY(subMenu->property("opened").toBool());
                cut << cutEntries(subMenu);
            };
            auto hide = [this, subMenu] {
                subMenu->setProperty("visible", false);
                closeMenus();
            };
            QVERIFY(m_world.shootLooks(QStringLiteral("devicemenu-") + sub.second, show, hide));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    // Two of four phones selected: exactly those stop, stay stopped, and start again.
    void stopAndStartMirrorByHand()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirroringCount() == kPhones, 30000);
        m_world.selectOnly({1});
        openMenuOn(2);
        choose(QStringLiteral("menuStopMirror"));
        const int M = QmlDevice::Mirroring, C = QmlDevice::Connected;
        QTRY_COMPARE(states(), (QList<int>{M, C, C, M}));
        QCOMPARE(m_world.toastText(), QStringLiteral("Mirroring stopped on 2 device(s), 0 were not mirroring"));
        // Automatic mirroring leaves phones the user stopped alone.
        QTest::qWait(2 * AutoMirror::kIntervalMs);
        QCOMPARE(states(), (QList<int>{M, C, C, M}));

        openMenuOn(1);
        choose(QStringLiteral("menuStartMirror"));
        QTRY_COMPARE_WITH_TIMEOUT(states(), (QList<int>{M, M, M, M}), 30000);
        QTRY_COMPARE(m_world.toastText(), QStringLiteral("Mirroring started on 2 device(s), 0 failed"));
    }

    // A session that ends by itself comes back only while "Auto mirror" is on.
    void autoMirrorSwitchesLive()
    {
        QObject *config = m_world.config();
        QVERIFY(backend::autoMirror()->enabled());
        config->setProperty("autoMirror", false);
        QVERIFY(!backend::autoMirror()->enabled());
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("server-exit"), true, QStringLiteral("1")));
        QTRY_COMPARE_WITH_TIMEOUT(m_world.device(3)->deviceState(), int(QmlDevice::Connected), 15000);
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("server-exit"), false));
        QTest::qWait(2 * AutoMirror::kIntervalMs);
        QCOMPARE(m_world.device(3)->deviceState(), int(QmlDevice::Connected));
        config->setProperty("autoMirror", true);
        QVERIFY(backend::autoMirror()->enabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_world.device(3)->deviceState(), int(QmlDevice::Mirroring), 30000);
    }

    // Screen off on two phones reaches both and is counted.
    void quickActionReportsEachPhone()
    {
        m_world.selectOnly({0});
        openMenuOn(3);
        QObject *actions = menu()->findChild<QObject *>(QStringLiteral("varelActionsMenu"));
        QVERIFY(actions);
        const int from0 = m_world.sim->events(0, QStringLiteral("input")).size();
        const int from3 = m_world.sim->events(3, QStringLiteral("input")).size();
        const int from1 = m_world.sim->events(1, QStringLiteral("input")).size();
        actions->setProperty("visible", true);
        QTRY_VERIFY(actions->property("opened").toBool());
        QQuickItem *screenOff = MenuWorld::entry(actions, QStringLiteral("varelAction_2"));
        QVERIFY(screenOff);
        QTRY_VERIFY(screenOff->width() > 0);
        m_world.click(screenOff);
        QTRY_COMPARE_WITH_TIMEOUT(m_world.toastText(), QStringLiteral("Screen off: 2 succeeded, 0 failed"), 15000);
        QTRY_VERIFY(m_world.sim->events(0, QStringLiteral("input")).size() > from0);
        QTRY_VERIFY(m_world.sim->events(3, QStringLiteral("input")).size() > from3);
        QCOMPARE(m_world.sim->events(1, QStringLiteral("input")).size(), from1);
        if (menuOpen())
            closeMenus();
    }

    // "Tag group" lists the user groups (none: disabled) and moves the selection into one.
    void tagGroup()
    {
        QObject *tagMenu = menu()->findChild<QObject *>(QStringLiteral("tagGroupMenu"));
        QVERIFY(tagMenu);
        m_world.selectOnly({});
        openMenuOn(0);
        QVERIFY(!tagMenu->property("enabled").toBool());
        closeMenus();
        m_world.eval(QStringLiteral("GroupViewModel.addGroup('Shelf')"));
        const int id = m_world
                           .eval(QStringLiteral("GroupViewModel.liteGroupListModel().data("
                                                "GroupViewModel.liteGroupListModel().index(0, 0), Qt.UserRole + 1)"))
                           .toInt();
        QVERIFY(id > 0);
        m_world.selectOnly({2});
        openMenuOn(3);
        QVERIFY(tagMenu->property("enabled").toBool());
        tagMenu->setProperty("visible", true);
        QTRY_VERIFY(tagMenu->property("opened").toBool());
        QQuickItem *entry = MenuWorld::entry(tagMenu, QStringLiteral("tagGroup_%1").arg(id));
        QVERIFY(entry);
        QTRY_VERIFY(entry->width() > 0);
        m_world.click(entry);
        QTRY_COMPARE(m_world.device(2)->groupId(), id);
        QCOMPARE(m_world.device(3)->groupId(), id);
        QCOMPARE(m_world.device(0)->groupId(), 0);
        QCOMPARE(m_world.toastText(), QStringLiteral("2 device(s) tagged into Shelf"));
        // Shown with the "Ungrouped" filter, tagged phones leave the view: the selection goes.
        m_world.eval(QStringLiteral("DeviceListViewModel.setFilterGroup(-1)"));
        m_world.selectOnly({0});
        openMenuOn(1);
        tagMenu->setProperty("visible", true);
        QTRY_VERIFY(tagMenu->property("opened").toBool());
        entry = MenuWorld::entry(tagMenu, QStringLiteral("tagGroup_%1").arg(id));
        QTRY_VERIFY(entry && entry->width() > 0);
        m_world.click(entry);
        QTRY_COMPARE(m_world.device(1)->groupId(), id);
        QVERIFY(m_world.selectedPhones().isEmpty());
        m_world.eval(QStringLiteral("DeviceListViewModel.setFilterGroup(0)"));
        for (int i = 0; i < kPhones; ++i)
            m_world.device(i)->setGroupId(0);
    }

    // The app list of the clicked phone; launching one reaches every selected phone.
    void appLaunchReachesSelectedPhones()
    {
        m_world.selectOnly({2});
        openMenuOn(1);
        QObject *apps = menu()->findChild<QObject *>(QStringLiteral("appManageMenu"));
        QVERIFY(apps);
        // Opened from its entry, as a user does, so that it cascades beside the device menu.
        QQuickItem *appsEntry = entryOf(menu(), apps);
        QVERIFY(appsEntry);
        QTRY_VERIFY(appsEntry->isVisible() && appsEntry->width() > 0);
        pointAt(appsEntry);
        m_world.click(appsEntry);
        QTRY_VERIFY(apps->property("opened").toBool());
        QObject *model = qvariant_cast<QObject *>(apps->property("appModel"));
        QTRY_VERIFY_WITH_TIMEOUT(model && model->property("count").toInt() > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!apps->property("refreshing").toBool(), 15000);
        QObject *notesMenu = nullptr;
        QTRY_VERIFY((notesMenu = apps->findChild<QObject *>(QStringLiteral("appMenu_com.example.notes"))));
        // The app's own entry in the list: clicking it launches.
        QQuickItem *notesEntry = entryOf(apps, notesMenu);
        QVERIFY(notesEntry);
        QTRY_VERIFY(notesEntry->isVisible() && notesEntry->width() > 0);
        pointAt(notesEntry);
        const QList<int> before{m_world.sim->eventCount(0, QStringLiteral("monkey")),
                                m_world.sim->eventCount(1, QStringLiteral("monkey")),
                                m_world.sim->eventCount(2, QStringLiteral("monkey"))};
        m_world.click(notesEntry);
        QTRY_COMPARE_WITH_TIMEOUT(m_world.toastText(), QStringLiteral("Start: 2 succeeded, 0 failed"), 15000);
        QCOMPARE(m_world.sim->eventCount(0, QStringLiteral("monkey")), before[0]);
        QCOMPARE(m_world.sim->eventCount(1, QStringLiteral("monkey")), before[1] + 1);
        QCOMPARE(m_world.sim->eventCount(2, QStringLiteral("monkey")), before[2] + 1);
        if (menuOpen())
            closeMenus();
    }

    // A drag from the first tile to the second selects both and nothing else;
    // the release does not make it a single selection.
    void rubberBandSelectsABlock()
    {
        QObject *config = m_world.config();
        config->setProperty("clientDirectControl", false);
        // After the filter changes of the earlier runs, the grid's old tiles may linger until their
        // removal ends; only the settled ones are where a drag lands. Numbers, and so the tiles'
        // order, follow the order the phones connected in.
        QTRY_COMPARE(m_world.tiles().size(), kPhones);
        QList<QQuickItem *> cells = m_world.tiles();
        std::sort(cells.begin(), cells.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
        auto phoneOf = [this](QQuickItem *t) {
            for (int i = 0; i < kPhones; ++i) {
                if (qvariant_cast<QObject *>(t->property("device")) == m_world.device(i))
                    return i;
            }
            return -1;
        };
        m_world.selectOnly({phoneOf(cells.last())});
        QQuickItem *t0 = cells.at(0);
        QQuickItem *t1 = cells.at(1);
        QStringList block{QString::number(phoneOf(t0)), QString::number(phoneOf(t1))};
        block.sort();
        const QPoint from = MainWindowWorld::at(t0, 0.3, 0.3);
        const QPoint to = MainWindowWorld::at(t1, 0.6, 0.6);
        QTest::mousePress(m_world.window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_world.window, from + (to - from) * step / 10, 20);
        QQuickItem *box = m_world.item(QStringLiteral("selectionBox"));
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QVERIFY(m_world.window->grabWindow().save(QStringLiteral(SCREENSHOT_DIR "/rubberband-dark-en.png")));
        QTest::mouseRelease(m_world.window, Qt::LeftButton, Qt::NoModifier, to, 20);
        QTRY_VERIFY(!box->isVisible());
        QTest::qWait(300);
        QCOMPARE(m_world.selectedPhones(), block);

        // A press and release without moving is a click on the tile, as before.
        const int outside = phoneOf(cells.last());
        m_world.click(m_world.strip(outside));
        QTRY_COMPARE(m_world.selectedPhones(), QStringList({QString::number(outside)}));

        // Switched off, a drag selects nothing.
        config->setProperty("mouseFrameSelect", false);
        m_world.selectOnly({});
        QTest::mousePress(m_world.window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_world.window, from + (to - from) * step / 10, 20);
        QTest::mouseRelease(m_world.window, Qt::LeftButton, Qt::NoModifier, to, 20);
        QTest::qWait(300);
        QVERIFY(m_world.selectedPhones().isEmpty());
        config->setProperty("mouseFrameSelect", true);
        config->setProperty("clientDirectControl", true);
    }

    // The cursor over the grid: a pointing hand only over a mirrored screen that
    // takes the mouse, an arrow over the strip and once direct control is off.
    void cursorOverScreens_data()
    {
        QTest::addColumn<bool>("directControl");
        QTest::addColumn<bool>("onStrip");
        QTest::addColumn<bool>("hand");
        QTest::newRow("screen, direct control") << true << false << true;
        QTest::newRow("strip, direct control") << true << true << false;
        QTest::newRow("screen, no direct control") << false << false << false;
    }
    void cursorOverScreens()
    {
        QFETCH(bool, directControl);
        QFETCH(bool, onStrip);
        QFETCH(bool, hand);
        QObject *config = m_world.config();
        config->setProperty("clientDirectControl", directControl);
        QQuickItem *tile = m_world.tile(1);
        QVERIFY(tile);
        QTRY_COMPARE(m_world.device(1)->deviceState(), int(QmlDevice::Mirroring));
        QQuickItem *target = onStrip ? m_world.strip(1) : qvariant_cast<QQuickItem *>(tile->property("surface"));
        QVERIFY(target);
        QTest::mouseMove(m_world.window, MainWindowWorld::at(target, 0.4, 0.4));
        QTest::mouseMove(m_world.window, MainWindowWorld::at(target, 0.5, 0.5));
        // The cursor comes from whichever takes the hover: the screen's touch layer, else the tile.
        QQuickItem *touch = qvariant_cast<QQuickItem *>(tile->property("surface"))
                                ->findChild<QQuickItem *>(QStringLiteral("touchLayer"));
        auto touchHovered = [touch] {
            return touch && touch->isVisible() && touch->property("containsMouse").toBool();
        };
        // Over the strip the tile's buttons may take the hover; nothing there shows a hand.
        if (!onStrip)
            QTRY_VERIFY(tile->property("hovered").toBool() || touchHovered());
        else
            QTest::qWait(200);
        const bool shownHand = touchHovered() ? touch->property("cursorShape").toInt() == Qt::PointingHandCursor
                                              : tile->property("handCursor").toBool();
        QCOMPARE(shownHand, hand);
        // Leaving the tile puts the arrow back.
        QTest::mouseMove(m_world.window,
                         MainWindowWorld::at(m_world.item(QStringLiteral("selectionBox"))->parentItem(), 0.5, 0.95));
        QTRY_VERIFY(!tile->property("handCursor").toBool() && !touchHovered());
        config->setProperty("clientDirectControl", true);
    }

    // An offline phone's row goes; the phone coming back mirrors into a new row.
    void removeHistoryDevice()
    {
        const QString serial = m_world.sim->serial(3);
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("drop-adb"), true));
        QTRY_COMPARE_WITH_TIMEOUT(m_world.device(3) ? m_world.device(3)->deviceState() : -1, int(QmlDevice::Offline),
                                  30000);
        QPointer<QmlDevice> old = m_world.device(3);
        m_world.selectOnly({3});
        QTRY_VERIFY(m_world.strip(3));
        openMenuOn(3);
        choose(QStringLiteral("menuRemoveHistory"));
        QTRY_VERIFY(!backend::sharedModel()->getBySerial(serial));
        QVERIFY(m_world.sim->setFault(3, QStringLiteral("drop-adb"), false));
        m_world.sim->adb({QStringLiteral("connect"), serial});
        QTRY_VERIFY_WITH_TIMEOUT(backend::sharedModel()->getBySerial(serial), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_world.device(3)->deviceState(), int(QmlDevice::Mirroring), 45000);
        QVERIFY(old.isNull() || old != m_world.device(3));
    }
};

QTEST_MAIN(TestDeviceMenu)
#include "tst_devicemenu.moc"
