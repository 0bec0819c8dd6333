/*
 * Filters and sorts the shared device list for one view. A row passes when its device matches the
 * group, connection type and search text, and rows sort by device number, with source order
 * breaking ties. The setters re-run the filter on change, and watchRows re-runs it when a device's
 * type or name changes.
 */
#include "devicelist/devicelistgroupfiltermodelbridge.h"

#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

DeviceListGroupFilterModelBridge::DeviceListGroupFilterModelBridge(DeviceListModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSourceModel(source);
    // Dynamic sorting by NumberRole lets the list model's NumberRole dataChanged re-sort rows as
    // numbers change.
    setSortRole(DeviceListModel::NumberRole);
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
    if (source) {
        // The list reports no row change for a new connection type or name, and
        // the scanner sets the type right after inserting the row: without this a
        // new Wi-Fi phone would stay hidden under the "wifi" filter.
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { watchRows(first, last); });
        // Rows present before this proxy was made; an empty list gives last = -1, and the loop
        // does nothing.
        watchRows(0, source->rowCount() - 1);
    }
}

void DeviceListGroupFilterModelBridge::watchRows(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        auto *device = qobject_cast<QmlDevice *>(
            sourceModel()->index(row, 0).data(DeviceListModel::DeviceViewModelRole).value<QObject *>());
        if (!device)
            continue;
        // Re-filters only when that filter is in use; Qt drops these connections once the device
        // object is destroyed.
        connect(device, &QmlDevice::connectTypeChanged, this, [this] {
            if (!m_connectTypeFilter.isEmpty())
                invalidateFilter();
        });
        connect(device, &QmlDevice::nameChanged, this, [this] {
            if (!m_searchKey.isEmpty())
                invalidateFilter();
        });
    }
}

void DeviceListGroupFilterModelBridge::setGroupFilter(int group)
{
    if (m_groupFilter == group)
        return;
    m_groupFilter = group;
    invalidateFilter();
}

void DeviceListGroupFilterModelBridge::setConnectTypeFilter(const QString &type)
{
    if (m_connectTypeFilter == type)
        return;
    m_connectTypeFilter = type;
    invalidateFilter();
}

void DeviceListGroupFilterModelBridge::setSearchKey(const QString &key)
{
    if (m_searchKey == key)
        return;
    m_searchKey = key;
    invalidateFilter();
}

bool DeviceListGroupFilterModelBridge::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto *device = qobject_cast<QmlDevice *>(index.data(DeviceListModel::DeviceViewModelRole).value<QObject *>());
    // A row without a device object is never hidden.
    if (!device)
        return true;

    // -1 shows only ungrouped devices (group 0), 0 shows all, and any other value shows only that
    // group; e.g. filter 3 hides a device in group 5.
    if (m_groupFilter == -1 ? device->groupId() != 0 : m_groupFilter != 0 && device->groupId() != m_groupFilter)
        return false;

    if (!m_connectTypeFilter.isEmpty()) {
        // Any type other than usb or wifi, after trimming and lowering case, filters nothing.
        const QString type = m_connectTypeFilter.trimmed().toLower();
        if (type == QLatin1String("usb") && device->connectType() != QmlDevice::USB)
            return false;
        if (type == QLatin1String("wifi") && device->connectType() != QmlDevice::WiFi)
            return false;
    }

    if (!m_searchKey.isEmpty()) {
        const QString key = m_searchKey.trimmed();
        // Matches the serial or name ignoring case, or the number's digits anywhere: key 12
        // matches numbers 12 and 112.
        return device->serial().contains(key, Qt::CaseInsensitive) ||
               device->name().contains(key, Qt::CaseInsensitive) || QString::number(device->number()).contains(key);
    }
    return true;
}

bool DeviceListGroupFilterModelBridge::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int a = left.data(DeviceListModel::NumberRole).toInt();
    const int b = right.data(DeviceListModel::NumberRole).toInt();
    if (a != b)
        return a < b;
    // Numbers may repeat, so equal numbers keep source row order.
    return left.row() < right.row();
}
