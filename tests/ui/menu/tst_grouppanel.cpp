// The group panel of the sidebar in both forms, in the running main window
// with three simulated phones: groups are added, renamed, reordered and
// deleted through the real popups and documents, the combo box and the
// connection-type row filter the grid, and the forms switch while running.
#include "displayguard.h"
#include "menuworld.h"

#include <QStandardItemModel>

#include <algorithm>

namespace {
constexpr int kPhones = 3;
}

// Qt Test runs the private slots top to bottom on one shared m_world, so each test inherits the
// previous one's groups, filter, selection and config; for example, boardFormAndReorder expects
// exactly Alpha and Beta only because listFormLifecycle deleted its group, and the last two tests
// switch the board form off again before they end.
class TestGroupPanel : public QObject
{
    Q_OBJECT

    MenuWorld m_world;

    // Returns null when the evaluated property is not a QStandardItemModel; every helper below
    // checks for that null before reading rows.
    QStandardItemModel *groups() const
    {
        return qobject_cast<QStandardItemModel *>(
            qvariant_cast<QObject *>(m_world.eval(QStringLiteral("GroupViewModel.listModel"))));
    }
    // Rows 0 and 1 are skipped, so only the groups added in the tests are listed; combo row 2 is
    // the first of these, as chooseComboRow(2) and the "2 + indexOf" check further down rely on.
    // Names live in UserRole + 2.
    QStringList groupNames() const
    {
        QStringList out;
        QStandardItemModel *m = groups();
        for (int row = 2; m && row < m->rowCount(); ++row)
            out << m->item(row)->data(Qt::UserRole + 2).toString();
        return out;
    }
    // Unlike groupNames this scans every row, and reads the id from UserRole + 1. It returns 0
    // both when no row matches and when the model is missing, and 0 is also the id of the "All"
    // section, so a misspelled name quietly yields that id.
    int groupIdNamed(const QString &name) const
    {
        QStandardItemModel *m = groups();
        for (int row = 0; m && row < m->rowCount(); ++row) {
            if (m->item(row)->data(Qt::UserRole + 2).toString() == name)
                return m->item(row)->data(Qt::UserRole + 1).toInt();
        }
        return 0;
    }
    // The grid's visible row count after the group, connection-type and search filters.
    int gridRows() const { return m_world.eval(QStringLiteral("DeviceListGroupFilterModel.rowCount()")).toInt(); }
    // The loader's current item; its objectName tells which form is showing, groupListView or
    // groupBoardView, and it changes when multiGroupListEnabled is toggled.
    QObject *form() const
    {
        QObject *loader = m_world.object(QStringLiteral("groupForm"));
        return loader ? qvariant_cast<QObject *>(loader->property("item")) : nullptr;
    }
    // Searches only inside the form that is showing now, so after a form switch the same name can
    // find a different item or none.
    QQuickItem *formItem(const QString &name) const { return quickitems::find(form(), name); }
    // A null text keeps whatever the popup filled in. A failed QVERIFY or QTRY here returns only
    // from this helper, and the calling test keeps running.
    void acceptPopup(const char *popupName, const QString &text)
    {
        QObject *p = m_world.object(QLatin1String(popupName));
        QVERIFY(p);
        // Waits for the popup to report opened before touching the field, so the text is not
        // written into a popup that is still closed.
        QTRY_VERIFY(p->property("opened").toBool());
        auto *field = p->findChild<QQuickItem *>(QStringLiteral("inputField"));
        QVERIFY(field);
        if (!text.isNull())
            field->setProperty("text", text);
        auto *ok = p->findChild<QQuickItem *>(QStringLiteral("okButton"));
        // The button is checked as enabled first, so a name the popup refuses fails here rather
        // than at the wait for it to close.
        QVERIFY(ok && ok->isEnabled());
        m_world.click(ok);
        // Waiting for the close means the caller reads the group model only after the popup has
        // finished.
        QTRY_VERIFY(!p->property("opened").toBool());
    }
    void chooseComboRow(int row)
    {
        QQuickItem *combo = formItem(QStringLiteral("groupCombo"));
        QVERIFY(combo);
        m_world.click(combo);
        // The combo's popup opens on the click, and the popup object is read again afterwards for
        // its list.
        QTRY_VERIFY(qvariant_cast<QObject *>(combo->property("popup"))->property("opened").toBool());
        QObject *popup = qvariant_cast<QObject *>(combo->property("popup"));
        QQuickItem *list = qvariant_cast<QQuickItem *>(popup->property("contentItem"));
        QVERIFY(list);
        QQuickItem *rowItem = nullptr;
        // itemAtIndex gives null until the delegate for that row exists, so the call is retried
        // until it yields an item.
        QTRY_VERIFY(
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, row)) &&
            rowItem);
        m_world.click(rowItem);
        // The click counts as taken only once the combo's currentIndex equals the row.
        QTRY_COMPARE(combo->property("currentIndex").toInt(), row);
    }

    // The number tiles of a section in their cells' order.
    QList<QQuickItem *> sectionTiles(int groupId) const
    {
        // Sorting by y and then by x gives reading order; for example, tiles at (0,0), (100,0) and
        // (0,80) keep that order, so cell indices in the tests map to fixed screen positions.
        QList<QQuickItem *> out = quickitems::findVisible(formItem(QStringLiteral("groupSection_%1").arg(groupId)),
                                                          QStringLiteral("numberTile"));
        std::sort(out.begin(), out.end(),
                  [](QQuickItem *a, QQuickItem *b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
        return out;
    }

private slots:
    void initTestCase()
    {
        // Without DISPLAY the window cannot be shown and the whole run stops here.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        auto o = MainWindowWorld::replayPhones(kPhones);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        // Each of the kPhones replayed phones must reach mirroring before any test runs, with up
        // to 60000 ms allowed.
        QTRY_VERIFY_WITH_TIMEOUT(m_world.mirroringCount() == kPhones, 60000);
    }
    void cleanupTestCase()
    {
        // The screenshots switch languages, and this sets the language back to "en" before the
        // world is stopped.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    // Add → rename → show only its phones → delete, all through the list form's buttons.
    void listFormLifecycle()
    {
        // The run starts in the list form, and it is the list form's buttons that are pressed
        // below.
        QCOMPARE(form()->objectName(), QStringLiteral("groupListView"));
        m_world.click(formItem(QStringLiteral("groupAddButton")));
        QObject *input = m_world.object(QStringLiteral("groupNamePopup"));
        QTRY_VERIFY(input->property("opened").toBool());
        // With no groups yet, the add popup proposes the name "Group1".
        QCOMPARE(input->findChild<QQuickItem *>(QStringLiteral("inputField"))->property("text").toString(),
                 QStringLiteral("Group1"));
        // Passing a null string accepts the proposed name unchanged.
        acceptPopup("groupNamePopup", QString());
        QTRY_COMPARE(groupNames(), QStringList({"Group1"}));
        const int id = groupIdNamed(QStringLiteral("Group1"));

        // Row 2 is the new group, and choosing it sets the grid's filter to its id. No phone
        // belongs to it yet, so the grid is empty.
        chooseComboRow(2);
        QCOMPARE(m_world.eval(QStringLiteral("DeviceListViewModel.currentGroup")).toInt(), id);
        QTRY_COMPARE(gridRows(), 0);
        // The edit popup reuses groupNamePopup, filled with the current name.
        m_world.click(formItem(QStringLiteral("groupEditButton")));
        QTRY_VERIFY(input->property("opened").toBool());
        QCOMPARE(input->findChild<QQuickItem *>(QStringLiteral("inputField"))->property("text").toString(),
                 QStringLiteral("Group1"));
        acceptPopup("groupNamePopup", QStringLiteral("Rack"));
        QTRY_COMPARE(groupNames(), QStringList({"Rack"}));

        // Moving phones 0 and 2 into the group updates the filtered grid without choosing the
        // combo row again.
        m_world.device(0)->setGroupId(id);
        m_world.device(2)->setGroupId(id);
        QTRY_COMPARE(gridRows(), 2);
        auto *list = formItem(QStringLiteral("groupDeviceList"));
        QTRY_COMPARE(list->property("count").toInt(), 2);

        // Screenshots are taken with nothing to set up and nothing to undo.
        QVERIFY(m_world.shootLooks(
            QStringLiteral("grouplist"), [] {}, [] {}));

        // After the delete, the combo falls back to row 0 and the filter to id 0, the grid shows
        // every phone, and edit and remove are disabled again.
        m_world.click(formItem(QStringLiteral("groupRemoveButton")));
        QObject *confirm = m_world.object(QStringLiteral("groupDeletePopup"));
        QTRY_VERIFY(confirm->property("opened").toBool());
        m_world.click(confirm->findChild<QQuickItem *>(QStringLiteral("okButton")));
        QTRY_VERIFY(groupNames().isEmpty());
        QTRY_COMPARE(formItem(QStringLiteral("groupCombo"))->property("currentIndex").toInt(), 0);
        QCOMPARE(m_world.eval(QStringLiteral("DeviceListViewModel.currentGroup")).toInt(), 0);
        QTRY_COMPARE(gridRows(), kPhones);
        QVERIFY(!formItem(QStringLiteral("groupRemoveButton"))->isEnabled());
        QVERIFY(!formItem(QStringLiteral("groupEditButton"))->isEnabled());
    }

    void connectionTypeAndSearch()
    {
        // Only phone 0's type is read, so each expectation below is either every phone or none,
        // which holds as long as all simulated phones share that type.
        const bool allUsb = m_world.device(0)->connectType() == QmlDevice::USB;
        for (const char *name :
             {"showType_usb", "showType_wifi", "showType_all", "groupSearchField", "groupSearchClear"})
            QVERIFY2(formItem(QLatin1String(name)), name);
        // The type buttons are exclusive: checking wifi unchecks usb, and "all" unchecks wifi.
        m_world.click(formItem(QStringLiteral("showType_usb")));
        QTRY_COMPARE(gridRows(), allUsb ? kPhones : 0);
        m_world.click(formItem(QStringLiteral("showType_wifi")));
        QTRY_COMPARE(gridRows(), allUsb ? 0 : kPhones);
        QVERIFY(!formItem(QStringLiteral("showType_usb"))->property("checked").toBool());
        m_world.click(formItem(QStringLiteral("showType_all")));
        QTRY_COMPARE(gridRows(), kPhones);
        QVERIFY(formItem(QStringLiteral("showType_all"))->property("checked").toBool());
        QVERIFY(!formItem(QStringLiteral("showType_wifi"))->property("checked").toBool());

        // Setting the search text filters the grid to the single phone whose serial matches.
        QQuickItem *field = formItem(QStringLiteral("groupSearchField"));
        // The simulated phones share one name; the serial tells them apart.
        field->setProperty("text", m_world.device(1)->serial());
        QTRY_COMPARE(gridRows(), 1);
        // The clear button empties the text, and every phone shows again.
        m_world.click(formItem(QStringLiteral("groupSearchClear")));
        QTRY_COMPARE(field->property("text").toString(), QString());
        QTRY_COMPARE(gridRows(), kPhones);
    }

    // Switching forms keeps the grid's group and the selection.
    void boardFormAndReorder()
    {
        // The groups are added through the view model instead of the popup; they keep the order in
        // which they were added.
        m_world.eval(QStringLiteral("GroupViewModel.addGroup('Alpha')"));
        m_world.eval(QStringLiteral("GroupViewModel.addGroup('Beta')"));
        QTRY_COMPARE(groupNames(), QStringList({"Alpha", "Beta"}));
        const int alpha = groupIdNamed(QStringLiteral("Alpha"));
        // Phone 1 goes into Alpha and is selected, and the grid is filtered to Alpha; all three
        // must still hold after the switch to the board form.
        m_world.device(1)->setGroupId(alpha);
        m_world.device(1)->setSelect(true);
        m_world.eval(QStringLiteral("DeviceListViewModel.setFilterGroup(%1)").arg(alpha));

        // Turning on multiGroupListEnabled makes the loader swap in the board form.
        m_world.config()->setProperty("multiGroupListEnabled", true);
        QTRY_COMPARE(form()->objectName(), QStringLiteral("groupBoardView"));
        QVERIFY(m_world.device(1)->select());
        // The grid's group is the one expanded.
        QQuickItem *alphaSection = formItem(QStringLiteral("groupSection_%1").arg(alpha));
        QVERIFY(alphaSection);
        QTRY_VERIFY(alphaSection->property("expanded").toBool());

        QVERIFY(m_world.shootLooks(
            QStringLiteral("groupboard"), [] {}, [] {}));
        // A language switch rebuilds the sections.
        QTRY_VERIFY((alphaSection = formItem(QStringLiteral("groupSection_%1").arg(alpha))));

        // Drag Beta's handle above Alpha.
        const int beta = groupIdNamed(QStringLiteral("Beta"));
        QQuickItem *betaSection = formItem(QStringLiteral("groupSection_%1").arg(beta));
        QQuickItem *handle = nullptr;
        // Every descendant is searched, and the last one named dragHandle is kept.
        for (QQuickItem *child : betaSection->findChildren<QQuickItem *>()) {
            if (child->objectName() == QLatin1String("dragHandle"))
                handle = child;
        }
        QVERIFY(handle);
        // The drag runs from the handle's centre to a point near Alpha's top-left corner.
        const QPoint from = MainWindowWorld::at(handle, 0.5, 0.5);
        const QPoint to = MainWindowWorld::at(alphaSection, 0.1, 0.1);
        QTest::mousePress(m_world.window, Qt::LeftButton, Qt::NoModifier, from);
        // Eight moves, each delayed 20 ms, step along the straight line; for example, from
        // (100,300) to (100,200), step 4 is (100,250).
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_world.window, from + (to - from) * step / 8, 20);
        QTest::mouseRelease(m_world.window, Qt::LeftButton, Qt::NoModifier, to, 20);
        // The drop swaps the two groups in the model that groupNames reads.
        QTRY_COMPARE(groupNames(), QStringList({"Beta", "Alpha"}));
        // The list form's combo and the "Tag group" menu follow the new order.
        QCOMPARE(m_world
                     .eval(QStringLiteral("GroupViewModel.liteGroupListModel().data("
                                          "GroupViewModel.liteGroupListModel().index(0, 0), Qt.UserRole + 1)"))
                     .toInt(),
                 beta);

        // Sorted by name the handles rest and the sections follow the names.
        m_world.config()->setProperty("groupSortByName", true);
        // The form's groups list holds four entries for two added groups, and entry 2 must be
        // Alpha, so sorting by name overrides the dragged order.
        QTRY_COMPARE(qvariant_cast<QVariantList>(form()->property("groups")).size(), 4);
        QCOMPARE(qvariant_cast<QVariantList>(form()->property("groups")).at(2).toMap().value("rawName").toString(),
                 QStringLiteral("Alpha"));
        // Turning the name sort off restores the dragged order for the checks below.
        m_world.config()->setProperty("groupSortByName", false);

        // A number tile click selects only that phone. Sections show the grid's view: all phones again.
        m_world.eval(QStringLiteral("DeviceListViewModel.setFilterGroup(0)"));
        // Phone 0 is selected beforehand, as phone 1 still is from earlier, so the click on the
        // tile has a selection to replace.
        m_world.device(0)->setSelect(true);
        QQuickItem *allSection = formItem(QStringLiteral("groupSection_0"));
        // expandGroup takes its id as a QVariant.
        QMetaObject::invokeMethod(form(), "expandGroup", Q_ARG(QVariant, 0));
        QTRY_VERIFY(allSection->property("expanded").toBool());
        QQuickItem *tile = nullptr;
        // The lambda is called inside the retry, so every attempt scans the tiles afresh until
        // phone 2's tile shows up.
        QTRY_VERIFY([&] {
            for (QQuickItem *child : sectionTiles(0)) {
                if (qvariant_cast<QObject *>(child->property("device")) == m_world.device(2))
                    tile = child;
            }
            return tile != nullptr;
        }());
        m_world.click(tile);
        // Phones are named by their index, so "2" alone means phones 0 and 1 were deselected.
        QTRY_COMPARE(m_world.selectedPhones(), QStringList({"2"}));
        // Alpha's filter is restored so that the list form must show Alpha in its combo after the
        // switch.
        m_world.eval(QStringLiteral("DeviceListViewModel.setFilterGroup(%1)").arg(alpha));

        m_world.config()->setProperty("multiGroupListEnabled", false);
        QTRY_COMPARE(form()->objectName(), QStringLiteral("groupListView"));
        // The combo index is the group's place in groupNames shifted by the two rows that are
        // skipped.
        QCOMPARE(formItem(QStringLiteral("groupCombo"))->property("currentIndex").toInt(),
                 2 + groupNames().indexOf("Alpha"));
        QCOMPARE(m_world.selectedPhones(), QStringList({"2"}));
    }

    // A drag over the board's number tiles selects the cells it covers, with the
    // grid's rules: a plain drag replaces the selection, Ctrl adds, a press
    // without a move stays a click on the tile, and switched off nothing happens.
    void boardRubberBand()
    {
        m_world.config()->setProperty("multiGroupListEnabled", true);
        QTRY_COMPARE(form()->objectName(), QStringLiteral("groupBoardView"));
        m_world.eval(QStringLiteral("DeviceListViewModel.setFilterGroup(0)"));
        QMetaObject::invokeMethod(form(), "expandGroup", Q_ARG(QVariant, 0));
        // The drags below need section 0 expanded, with its three tiles visible.
        QTRY_VERIFY(formItem(QStringLiteral("groupSection_0"))->property("expanded").toBool());
        // Without a reorder drag no section is dimmed, "All" (id 0) included.
        QCOMPARE(formItem(QStringLiteral("groupSection_0"))->opacity(), 1.0);
        QQuickItem *box = formItem(QStringLiteral("boardSelectionBox"));
        QVERIFY(box);
        QList<QQuickItem *> cells;
        // cells is reassigned on each retry until all three tiles are visible, in reading order.
        QTRY_COMPARE((cells = sectionTiles(0)).size(), kPhones);
        // Maps a tile to its phone's index as text, the form selectedPhones uses, or to an empty
        // string when no phone matches.
        auto phoneOf = [this](QQuickItem *tile) {
            for (int i = 0; i < kPhones; ++i) {
                if (qvariant_cast<QObject *>(tile->property("device")) == m_world.device(i))
                    return QString::number(i);
            }
            return QString();
        };
        // The result is sorted, so the order of cellIndices does not matter.
        auto phonesOf = [&](const QList<int> &cellIndices) {
            QStringList out;
            for (int c : cellIndices)
                out << phoneOf(cells.at(c));
            out.sort();
            return out;
        };

        // The from and to fields are indices into cells. before is selected ahead of the drag, and
        // after is what must be selected once it ends.
        struct Drag
        {
            const char *name;
            int from, to; // cells
            Qt::KeyboardModifiers modifiers;
            QList<int> before, after; // cells selected
        };
        // For example, "ctrl drag adds" starts with cell 0 selected, drags over cells 1 to 2 and
        // ends with all three. "backwards" drags right to left.
        const QList<Drag> drags{
            {"plain drag replaces", 0, 1, Qt::NoModifier, {2}, {0, 1}},
            {"ctrl drag adds", 1, 2, Qt::ControlModifier, {0}, {0, 1, 2}},
            {"backwards", 2, 1, Qt::NoModifier, {}, {1, 2}},
        };
        for (const Drag &d : drags) {
            // Each case begins from an empty selection.
            m_world.selectOnly({});
            for (int c : d.before)
                qobject_cast<QmlDevice *>(qvariant_cast<QObject *>(cells.at(c)->property("device")))->setSelect(true);
            // Press and release land inside the first and last cell at different offsets, so the
            // drag is never zero-length.
            const QPoint from = MainWindowWorld::at(cells.at(d.from), 0.3, 0.3);
            const QPoint to = MainWindowWorld::at(cells.at(d.to), 0.6, 0.6);
            QTest::mousePress(m_world.window, Qt::LeftButton, d.modifiers, from);
            for (int step = 1; step <= 8; ++step)
                QTest::mouseMove(m_world.window, from + (to - from) * step / 8, 20);
            // The selection box must appear during the moves, before the release.
            QTRY_VERIFY2(box->isVisible(), d.name);
            QTest::mouseRelease(m_world.window, Qt::LeftButton, d.modifiers, to, 20);
            QTRY_VERIFY2(!box->isVisible(), d.name);
            QCOMPARE(m_world.selectedPhones(), phonesOf(d.after));
            // The section's check box follows the drag's end.
            QCOMPARE(formItem(QStringLiteral("groupSection_0"))->property("allSelected").toBool(),
                     d.after.size() == kPhones);
        }

        // A press and release without moving is the tile's click.
        m_world.click(cells.at(0));
        QTRY_COMPARE(m_world.selectedPhones(), phonesOf({0}));

        // The box in every look, held mid-drag.
        QPoint held;
        QVERIFY(m_world.shootLooks(
            QStringLiteral("boardband"),
            [this, &held] {
                QList<QQuickItem *> now;
                // Tiles are looked up again for each look, because a look switch can rebuild the
                // sections.
                QTRY_COMPARE((now = sectionTiles(0)).size(), kPhones);
                const QPoint from = MainWindowWorld::at(now.first(), 0.2, 0.2);
                held = MainWindowWorld::at(now.last(), 0.7, 0.7);
                QTest::mousePress(m_world.window, Qt::LeftButton, Qt::NoModifier, from);
                for (int step = 1; step <= 8; ++step)
                    QTest::mouseMove(m_world.window, from + (held - from) * step / 8, 20);
            },
            [this, &held] { QTest::mouseRelease(m_world.window, Qt::LeftButton, Qt::NoModifier, held, 20); }));

        // Switched off, a drag selects nothing.
        m_world.config()->setProperty("mouseFrameSelect", false);
        m_world.selectOnly({});
        // cells may be stale after the screenshots, so it is read again.
        cells = sectionTiles(0);
        const QPoint from = MainWindowWorld::at(cells.first(), 0.3, 0.3);
        const QPoint to = MainWindowWorld::at(cells.last(), 0.6, 0.6);
        QTest::mousePress(m_world.window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_world.window, from + (to - from) * step / 8, 20);
        QTest::mouseRelease(m_world.window, Qt::LeftButton, Qt::NoModifier, to, 20);
        // There is no change to wait for here, so a fixed 300 ms gives a late box or selection
        // time to show before the checks.
        QTest::qWait(300);
        QVERIFY(!box->isVisible());
        QCOMPARE(m_world.selectedPhones().size(), 0);
        m_world.config()->setProperty("mouseFrameSelect", true);
        // Both settings are restored, and the test waits until the list form is back.
        m_world.config()->setProperty("multiGroupListEnabled", false);
        QTRY_COMPARE(form()->objectName(), QStringLiteral("groupListView"));
    }
};

// The .moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestGroupPanel)
#include "tst_grouppanel.moc"
