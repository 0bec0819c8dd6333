// Groups, their stored list and labels, the device filter and sort model and
// the per-section group filter, driven as tables of devices.
#include "appidentity.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/groupfilterproxymodelbridge.h"
#include "devicelist/groupviewmodelbridge.h"
#include "devicelist/qmldevice.h"
#include "services.h"
#include "services/languagemanagebridge.h"

#include <QSettings>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

namespace {

// One device as fill applies it. Group 0 means no group, as the Ungrouped counts below show.
struct DeviceRow
{
    QString serial;
    int number;
    QString name;
    int type;
    int group;
};

// Rows in model order; numbers deliberately out of order, two share 7.
const QVector<DeviceRow> kDevices{
    {"R58M10", 3, "Alpha", QmlDevice::USB, 0}, {"127.0.0.5:5555", 17, "Beta", QmlDevice::WiFi, 2},
    {"R58M20", 7, "Gamma", QmlDevice::USB, 2}, {"relay-1", 7, "Delta", QmlDevice::Remote, 0},
    {"R58M30", 1, "Echo7", QmlDevice::USB, 5}, {"127.0.0.9:5555", 12, "Foxtrot", QmlDevice::WiFi, 0},
};

// Adds each row first and then sets its fields one by one, so the model sees each change on an
// existing row.
void fill(DeviceListModel &model, const QVector<DeviceRow> &rows)
{
    for (const DeviceRow &r : rows) {
        QmlDevice *d = model.addDevice(r.serial);
        d->setNumber(r.number);
        d->setName(r.name);
        d->setConnectType(r.type);
        d->setGroupId(r.group);
    }
}

// Reads the serial in column 0 in the order the given model shows, so sorting and filtering are
// checked together.
QStringList serialsOf(const QAbstractItemModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(DeviceListModel::SerialRole).toString();
    return out;
}

// Renders each row as id=text. A null object, or one that is not a QStandardItemModel, gives an
// empty list.
QStringList labelsOf(const QObject *object)
{
    const auto *model = qobject_cast<const QStandardItemModel *>(object);
    QStringList out;
    for (int row = 0; model && row < model->rowCount(); ++row)
        out << QStringLiteral("%1=%2")
                   .arg(model->item(row)->data(GroupViewModelBridge::GroupIdRole).toInt())
                   .arg(model->item(row)->text());
    return out;
}

QStringList storedGroups()
{
    return QSettings().value(QStringLiteral("groups/customList")).toStringList();
}

// Stands in for the Chinese catalogue: the two built-in names only.
class BuiltInNames : public QTranslator
{
public:
    // Answers only the Dynamic context. The empty QString returned for anything else leaves the
    // source text in place.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "Dynamic") != 0)
            return QString();
        if (qstrcmp(source, "All") == 0)
            return QStringLiteral("全部");
        if (qstrcmp(source, "Ungrouped") == 0)
            return QStringLiteral("未分组");
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class TestGroupFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { appidentity::apply(); }
    void init() { QSettings().clear(); }

    // Stored entries are id|name strings. labels is the expected id=text list, with the built-in
    // All (0) and Ungrouped (-1) first. nextId is the id the next new group gets, and
    // savedAfterAdd is the stored list after adding a group named new.
    void loadsStoredGroups_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("nextId");
        QTest::addColumn<QStringList>("savedAfterAdd");

        // The next id is one past the highest stored id, not the first gap, so 2 and 5 give 6.
        QTest::newRow("gaps raise the next id")
            << QStringList{"2|Rack A", "5|Rack B"} << QStringList{"0=All", "-1=Ungrouped", "2=Rack A", "5=Rack B"} << 6
            << QStringList{"2|Rack A", "5|Rack B", "6|new"};
        // Entries with no bar, an empty or non-numeric id, or an id of 0 or below are skipped when
        // loaded and gone once saved. Only the first bar splits, so 3|Kept|with bar keeps its
        // second bar in the name.
        QTest::newRow("bad entries skipped and dropped at save")
            << QStringList{"no bar", "|3", "x|bad", "0|zero", "-4|neg", "3|Kept|with bar"}
            << QStringList{"0=All", "-1=Ungrouped", "3=Kept|with bar"} << 4 << QStringList{"3|Kept|with bar", "4|new"};
        // A group the user left nameless keeps its id: its phones must not join the next new group.
        QTest::newRow("empty name kept") << QStringList{"7|", "3|Kept"}
                                         << QStringList{"0=All", "-1=Ungrouped", "7=", "3=Kept"} << 8
                                         << QStringList{"7|", "3|Kept", "8|new"};
        // With nothing stored, ids start at 1.
        QTest::newRow("nothing stored") << QStringList{} << QStringList{"0=All", "-1=Ungrouped"} << 1
                                        << QStringList{"1|new"};
    }
    void loadsStoredGroups()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, labels);
        QFETCH(int, nextId);
        QFETCH(QStringList, savedAfterAdd);
        QSettings().setValue(QStringLiteral("groups/customList"), stored);

        // Without a device model the labels carry no counts.
        GroupViewModelBridge groups(nullptr);
        QCOMPARE(labelsOf(groups.groupListModel()), labels);
        // The lite list is the full list without the two built-in rows.
        QCOMPARE(labelsOf(groups.liteGroupListModel()), labels.mid(2));
        QCOMPARE(groups.nextGroupId(), nextId);
        QCOMPARE(groups.property("listModel").value<QObject *>(), groups.groupListModel());
        groups.addGroup(QStringLiteral("new"));
        QCOMPARE(storedGroups(), savedAfterAdd);
    }

    void labelsCountDevices()
    {
        QSettings().setValue(QStringLiteral("groups/customList"), QStringList{"2|Rack", "4|Empty"});
        DeviceListModel model;
        for (int i = 0; i < 10; ++i)
            model.addDevice(QStringLiteral("S%1").arg(i))->setGroupId(i < 3 ? 2 : 0);
        GroupViewModelBridge groups(&model);
        // With a model each label ends in its device count: 10 in all, 7 ungrouped, 3 in Rack and
        // 0 in Empty.
        QCOMPARE(labelsOf(groups.groupListModel()),
                 (QStringList{"0=All (10)", "-1=Ungrouped (7)", "2=Rack (3)", "4=Empty (0)"}));
        QCOMPARE(labelsOf(groups.liteGroupListModel()), (QStringList{"2=Rack (3)", "4=Empty (0)"}));

        // Membership and row changes reach the labels without a call.
        model.getBySerial(QStringLiteral("S5"))->setGroupId(4);
        // Moving S5 to group 4 takes one from Ungrouped; removing S0 takes one from All and one
        // from Rack, giving 9, 6, 2 and 1.
        model.removeDevice(QStringLiteral("S0"));
        QCOMPARE(labelsOf(groups.groupListModel()),
                 (QStringList{"0=All (9)", "-1=Ungrouped (6)", "2=Rack (2)", "4=Empty (1)"}));
        QCOMPARE(groups.getGroupName(2), QStringLiteral("Rack"));
        QCOMPARE(groups.getGroupName(-1), QStringLiteral("Ungrouped"));
        // An unknown id gives an empty name, while -1 gives the built-in name.
        QCOMPARE(groups.getGroupName(99), QString());
    }

    void renameAndRemove()
    {
        DeviceListModel model;
        GroupViewModelBridge groups(&model);
        // With nothing stored, the two groups get ids 1 and 2.
        groups.addGroup(QStringLiteral("First"));
        groups.addGroup(QStringLiteral("Second"));
        model.addDevice(QStringLiteral("A"))->setGroupId(1);
        model.addDevice(QStringLiteral("B"))->setGroupId(2);

        // A name holding a placeholder stays as typed.
        groups.setGroupName(1, QStringLiteral("Shelf %1"));
        // The name is kept as typed, with %1 neither filled in nor stripped, in both the label and
        // the stored entry.
        QCOMPARE(labelsOf(groups.liteGroupListModel()), (QStringList{"1=Shelf %1 (1)", "2=Second (1)"}));
        QCOMPARE(storedGroups(), (QStringList{"1|Shelf %1", "2|Second"}));

        // Removing a group leaves A holding id 1. A counts under All but not under Ungrouped,
        // which shows 0.
        groups.removeGroup(1);
        QCOMPARE(storedGroups(), QStringList{"2|Second"});
        QCOMPARE(labelsOf(groups.groupListModel()), (QStringList{"0=All (2)", "-1=Ungrouped (0)", "2=Second (1)"}));
        // Reordering with an id that no longer exists leaves the stored list as it is.
        groups.reorderGroups({2, 1});
        QCOMPARE(storedGroups(), QStringList{"2|Second"});

        // The former member keeps its id: under "All" only.
        GroupFilterProxyModelBridge ungrouped;
        ungrouped.setSourceModel(&model);
        ungrouped.setFilterGroup(-1);
        // Filter -1 shows only devices in group 0, so A, with its removed group's id, is hidden,
        // and B is in group 2.
        QCOMPARE(serialsOf(ungrouped), QStringList());
        ungrouped.setFilterGroup(0);
        QCOMPARE(serialsOf(ungrouped), (QStringList{"A", "B"}));

        // An empty name is allowed and its label does not grow on refreshes.
        groups.addGroup(QString());
        groups.refreshGroupLabels();
        groups.refreshGroupLabels();
        // The empty-named group gets id 3, one past the highest id 2. Two refreshes still leave a
        // single count suffix, giving 3= (0).
        QCOMPARE(labelsOf(groups.liteGroupListModel()).last(), QStringLiteral("3= (0)"));
    }

    void builtInNamesFollowLanguage()
    {
        DeviceListModel model;
        model.addDevice(QStringLiteral("A"));
        GroupViewModelBridge groups(&model);
        groups.addGroup(QStringLiteral("Mine"));
        BuiltInNames chinese;
        QCoreApplication::installTranslator(&chinese);
        // After each translator change the test calls setCurrentLanguage and expects the built-in
        // labels and getGroupName to follow. The user's own group name stays untranslated.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        QCOMPARE(labelsOf(groups.groupListModel()), (QStringList{"0=全部 (1)", "-1=未分组 (1)", "1=Mine (0)"}));
        QCOMPARE(groups.getGroupName(0), QStringLiteral("全部"));
        QCoreApplication::removeTranslator(&chinese);
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        QCOMPARE(labelsOf(groups.groupListModel()), (QStringList{"0=All (1)", "-1=Ungrouped (1)", "1=Mine (0)"}));
        // The built-in rows are never stored.
        QCOMPARE(storedGroups(), QStringList{"1|Mine"});
    }

    void deviceFilter_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("visible");

        // Sorted by number ascending: 1, 3, 7, 7, 12, 17. The two devices numbered 7 keep model
        // order, R58M20 before relay-1.
        const QStringList all{"R58M30", "R58M10", "R58M20", "relay-1", "127.0.0.9:5555", "127.0.0.5:5555"};
        QTest::newRow("everything by number, ties in row order") << 0 << ""
                                                                 << "" << all;
        QTest::newRow("ungrouped") << -1 << ""
                                   << "" << QStringList{"R58M10", "relay-1", "127.0.0.9:5555"};
        QTest::newRow("group 2") << 2 << ""
                                 << "" << QStringList{"R58M20", "127.0.0.5:5555"};
        QTest::newRow("unknown group") << 9 << ""
                                       << "" << QStringList{};
        // The type filter is trimmed and matched ignoring case. USB and WiFi keep only that type,
        // and a word naming neither turns the filter off.
        QTest::newRow("wifi hides usb and remote") << 0 << "  WiFi "
                                                   << "" << QStringList{"127.0.0.9:5555", "127.0.0.5:5555"};
        QTest::newRow("usb") << 0 << "USB"
                             << "" << QStringList{"R58M30", "R58M10", "R58M20"};
        QTest::newRow("other word accepts all") << 0 << "remote"
                                                << "" << all;
        // The key is matched against the number as text, the name and the serial. Echo7 matches by
        // name, R58M20 and relay-1 by number 7, and both Wi-Fi serials by the 7 in 127.
        QTest::newRow("7 in number, name or serial")
            << 0 << ""
            << "7" << QStringList{"R58M30", "R58M20", "relay-1", "127.0.0.9:5555", "127.0.0.5:5555"};
        QTest::newRow("17 only in a number") << 0 << ""
                                             << "17" << QStringList{"127.0.0.5:5555"};
        // The key is trimmed and matched ignoring case.
        QTest::newRow("name ignoring case, trimmed") << 0 << ""
                                                     << " gAmMa " << QStringList{"R58M20"};
        QTest::newRow("serial part") << 0 << ""
                                     << "0.0.9" << QStringList{"127.0.0.9:5555"};
        // Group, type and key filters all apply at once.
        QTest::newRow("all three") << 2 << "wifi"
                                   << "beta" << QStringList{"127.0.0.5:5555"};
        QTest::newRow("no match") << 0 << ""
                                  << "zzz" << QStringList{};
    }
    void deviceFilter()
    {
        QFETCH(int, group);
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QStringList, visible);
        DeviceListModel model;
        fill(model, kDevices);
        DeviceListGroupFilterModelBridge filter(&model);
        filter.setGroupFilter(group);
        filter.setConnectTypeFilter(type);
        filter.setSearchKey(key);
        QCOMPARE(serialsOf(filter), visible);
    }

    void filterFollowsDeviceChanges()
    {
        DeviceListModel model;
        fill(model, kDevices);
        DeviceListGroupFilterModelBridge filter(&model);
        filter.setGroupFilter(2);
        // Changing an existing row's group re-runs the filter with no call on the filter model.
        // The new member sorts in by its number, 3.
        model.getBySerial(QStringLiteral("R58M10"))->setGroupId(2);
        QCOMPARE(serialsOf(filter), (QStringList{"R58M10", "R58M20", "127.0.0.5:5555"}));
        // Raising R58M20's number to 99 moves it to the end.
        model.getBySerial(QStringLiteral("R58M20"))->setNumber(99);
        QCOMPARE(serialsOf(filter), (QStringList{"R58M10", "127.0.0.5:5555", "R58M20"}));

        // The scanner sets the connection type after inserting the row.
        filter.setGroupFilter(0);
        filter.setConnectTypeFilter(QStringLiteral("wifi"));
        // The new row arrives with no type and matches wifi only after setConnectType, so the
        // filter must react to that later change.
        QmlDevice *fresh = model.addDevice(QStringLiteral("127.0.0.33:5555"));
        fresh->setConnectType(QmlDevice::WiFi);
        QVERIFY(serialsOf(filter).contains(QStringLiteral("127.0.0.33:5555")));
        // And the phone's own name arrives once its session connects.
        filter.setConnectTypeFilter(QString());
        filter.setSearchKey(QStringLiteral("Pixel"));
        QCOMPARE(serialsOf(filter), QStringList());
        // The automatic name is searched like the user-given one, so setting it alone brings the
        // row into view.
        fresh->setAutoName(QStringLiteral("Pixel_7"));
        QCOMPARE(serialsOf(filter), QStringList{"127.0.0.33:5555"});
    }

    void groupFilterProxy_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("all") << 0 << QStringList{"R58M30",  "R58M10",         "R58M20",
                                                 "relay-1", "127.0.0.9:5555", "127.0.0.5:5555"};
        QTest::newRow("ungrouped") << -1 << QStringList{"R58M10", "relay-1", "127.0.0.9:5555"};
        QTest::newRow("group 5") << 5 << QStringList{"R58M30"};
        QTest::newRow("empty group") << 3 << QStringList{};
    }
    void groupFilterProxy()
    {
        QFETCH(int, group);
        QFETCH(QStringList, visible);
        DeviceListModel model;
        fill(model, kDevices);
        DeviceListGroupFilterModelBridge sorted(&model);
        GroupFilterProxyModelBridge section;
        // With no source model set, the proxy has no rows.
        QCOMPARE(section.rowCount(), 0);
        QSignalSpy sourceChanged(&section, &GroupFilterProxyModelBridge::sourceModelChanged);
        // Setting the source through the sourceModel property emits sourceModelChanged once.
        section.setProperty("sourceModel", QVariant::fromValue<QAbstractItemModel *>(&sorted));
        QCOMPARE(sourceChanged.count(), 1);
        QSignalSpy changed(&section, &GroupFilterProxyModelBridge::filterGroupChanged);
        section.setFilterGroup(group);
        // The second call with the same value emits nothing. Group 0 is the starting value, so
        // that row expects no signal at all.
        section.setFilterGroup(group);
        QCOMPARE(changed.count(), group == 0 ? 0 : 1);
        // Rows keep the order of the sorted source model.
        QCOMPARE(serialsOf(section), visible);
    }

    void groupFilterRejectsRowsWithoutDevice()
    {
        QStandardItemModel plain;
        plain.appendRow(new QStandardItem(QStringLiteral("not a device")));
        GroupFilterProxyModelBridge section;
        section.setSourceModel(&plain);
        // A row with no device object is hidden even under the default group filter, which
        // otherwise shows every device.
        QCOMPARE(section.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestGroupFilters)
#include "tst_groupfilters.moc"
