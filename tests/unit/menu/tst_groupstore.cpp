// The stored group list across a restart and the order the panel's drag
// gives it: every stored form a user's settings can hold, and reorders with
// stale or partial id lists.
#include "appidentity.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/groupfilterproxymodelbridge.h"
#include "devicelist/groupviewmodelbridge.h"
#include "devicelist/qmldevice.h"

#include <QSettings>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The settings key the group bridge saves to; as the reorder test shows, each entry is stored as
// "id|name".
const QString kKey = QStringLiteral("groups/customList");

// Renders each row as "id=name" from the group id and raw name roles; an object that is not a
// QStandardItemModel gives an empty list, so the comparison fails instead of crashing.
QStringList rowsOf(const QObject *object)
{
    const auto *model = qobject_cast<const QStandardItemModel *>(object);
    QStringList out;
    for (int row = 0; model && row < model->rowCount(); ++row)
        out << QStringLiteral("%1=%2")
                   .arg(model->item(row)->data(GroupViewModelBridge::GroupIdRole).toInt())
                   .arg(model->item(row)->data(GroupViewModelBridge::RawNameRole).toString());
    return out;
}

// Reads the saved list straight from QSettings, without a bridge, so a test sees exactly what was
// written.
QStringList stored()
{
    return QSettings().value(kKey).toStringList();
}

} // namespace

class TestGroupStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { appidentity::apply(); }
    // Cleared before every test and data row, so no group list saved earlier leaks into the next
    // bridge's load.
    void init() { QSettings().clear(); }

    // What a restart makes of each stored form, and what the next save writes.
    void storedFormsSurviveRestart_data()
    {
        // entries is the raw saved list, groups the rows a bridge loads from it, and nextId the id
        // the bridge hands out next.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("nextId");

        // The next id is one past the highest loaded id: "4|" loads group 4 with an empty name, so
        // the next id is 5.
        QTest::newRow("empty name") << QStringList{"4|"} << QStringList{"4="} << 5;
        QTest::newRow("empty name among named")
            << QStringList{"1|Rack", "2|", "3|Shelf"} << QStringList{"1=Rack", "2=", "3=Shelf"} << 4;
        // Only the first bar separates the id from the name; later bars and the spaces stay in the
        // name.
        QTest::newRow("name with bars and spaces") << QStringList{"6| a|b "} << QStringList{"6= a|b "} << 7;
        QTest::newRow("name that is only a bar") << QStringList{"2||"} << QStringList{"2=|"} << 3;
        // Ids that are empty, not numbers, fractional, 0 or -1 are dropped; 0 and -1 are the fixed
        // All and Ungrouped rows. With nothing left, the next id is 1.
        QTest::newRow("unreadable ids left out")
            << QStringList{"|x", "x|y", "0|", "-1|Ungrouped", "1.5|half"} << QStringList{} << 1;
    }
    void storedFormsSurviveRestart()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, groups);
        QFETCH(int, nextId);
        // Written before any bridge exists, so the first bridge's constructor loads it.
        QSettings().setValue(kKey, entries);
        {
            GroupViewModelBridge first(nullptr);
            QCOMPARE(rowsOf(first.liteGroupListModel()), groups);
            QCOMPARE(first.nextGroupId(), nextId);
            first.setGroupName(-99, QStringLiteral("none")); // a save that changes nothing
        }
        // The first bridge was destroyed with its scope, so this load only sees what the settings
        // hold.
        GroupViewModelBridge second(nullptr);
        QCOMPARE(rowsOf(second.liteGroupListModel()), groups);
        QCOMPARE(second.nextGroupId(), nextId);
    }

    // A phone tagged into an empty-named group stays in it after a restart and
    // does not join the next group created.
    void emptyNamedGroupKeepsItsPhones()
    {
        // The device list outlives both bridges, so phone A keeps group id 1 across the restart.
        DeviceListModel devices;
        {
            GroupViewModelBridge groups(&devices);
            groups.addGroup(QString());
            devices.addDevice(QStringLiteral("A"))->setGroupId(1);
        }
        QCOMPARE(stored(), QStringList{"1|"});
        GroupViewModelBridge groups(&devices);
        // The loaded empty-named group keeps id 1, so the new group gets 2 and cannot take over
        // A's group.
        groups.addGroup(QStringLiteral("Next"));
        QCOMPARE(rowsOf(groups.liteGroupListModel()), (QStringList{"1=", "2=Next"}));
        GroupFilterProxyModelBridge next;
        next.setSourceModel(&devices);
        next.setFilterGroup(2);
        QCOMPARE(next.rowCount(), 0);
        next.setFilterGroup(1);
        QCOMPARE(next.rowCount(), 1);
    }

    void reorder_data()
    {
        // Ids come as a QVariantList, so plain ints, text and junk values can be mixed.
        QTest::addColumn<QVariantList>("ids");
        QTest::addColumn<QStringList>("order");

        QTest::newRow("last to first") << QVariantList{3, 1, 2} << QStringList{"3=C", "1=A", "2=B"};
        QTest::newRow("unchanged") << QVariantList{1, 2, 3} << QStringList{"1=A", "2=B", "3=C"};
        // Listed ids come first; unlisted groups follow in their previous order.
        QTest::newRow("partial list keeps the rest after") << QVariantList{2} << QStringList{"2=B", "1=A", "3=C"};
        // 9 is unknown, -1 and 0 are the fixed rows, and the second 3 repeats: only 3 and 1 are
        // placed, then B follows.
        QTest::newRow("unknown and repeated ids ignored")
            << QVariantList{9, 3, 3, -1, 0, 1} << QStringList{"3=C", "1=A", "2=B"};
        QTest::newRow("empty list") << QVariantList{} << QStringList{"1=A", "2=B", "3=C"};
        // The text "2" is read as id 2, and "x" is dropped.
        QTest::newRow("text ids") << QVariantList{QStringLiteral("2"), QStringLiteral("x"), 1}
                                  << QStringList{"2=B", "1=A", "3=C"};
    }
    void reorder()
    {
        QFETCH(QVariantList, ids);
        QFETCH(QStringList, order);
        QStringList entries;
        {
            GroupViewModelBridge groups(nullptr);
            // The store starts empty, so A, B and C get ids 1, 2 and 3.
            for (const char *name : {"A", "B", "C"})
                groups.addGroup(QLatin1String(name));
            groups.reorderGroups(ids);
            QCOMPARE(rowsOf(groups.liteGroupListModel()), order);
            // The full list always starts with All and Ungrouped, and a reorder never moves them.
            QCOMPARE(rowsOf(groups.groupListModel()), QStringList({"0=All", "-1=Ungrouped"}) + order);
            for (const QString &row : order)
                entries << QString(row).replace(QLatin1Char('='), QLatin1Char('|'));
            // The reorder is saved at once, while the bridge still exists.
            QCOMPARE(stored(), entries);
        }
        // The order survives a restart.
        GroupViewModelBridge again(nullptr);
        QCOMPARE(rowsOf(again.liteGroupListModel()), order);
    }
};

QTEST_MAIN(TestGroupStore)
#include "tst_groupstore.moc"
