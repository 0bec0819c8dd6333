/*
 * Filters any device model by the group id of the QmlDevice that each row exposes under UserRole +
 * 1. Group 0 shows every device, -1 shows only those with group id 0, and any other value shows
 * that group alone. Rows without a device are always hidden.
 */
#include "devicelist/groupfilterproxymodelbridge.h"

#include "devicelist/qmldevice.h"

namespace {
// Has the same value as DeviceListViewModelBridge::DeviceViewModelRole.
constexpr int kDeviceViewModelRole = Qt::UserRole + 1;
}

GroupFilterProxyModelBridge::GroupFilterProxyModelBridge(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Rows are re-filtered when the source reports changed data, such as a device moving to
    // another group.
    setDynamicSortFilter(true);
}

void GroupFilterProxyModelBridge::setSourceModel(QAbstractItemModel *model)
{
    if (model == sourceModel())
        return;
    QSortFilterProxyModel::setSourceModel(model);
    emit sourceModelChanged();
}

void GroupFilterProxyModelBridge::setFilterGroup(int group)
{
    if (m_filterGroup == group)
        return;
    m_filterGroup = group;
    // Re-runs filterAcceptsRow over every source row before announcing the new group.
    invalidateFilter();
    emit filterGroupChanged();
}

bool GroupFilterProxyModelBridge::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceModel())
        return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto *device = qobject_cast<QmlDevice *>(index.data(kDeviceViewModelRole).value<QObject *>());
    if (!device)
        return false;
    if (m_filterGroup == 0)
        return true;
    if (m_filterGroup == -1)
        return device->groupId() == 0;
    return device->groupId() == m_filterGroup;
}
