// The one sorted and filtered view of the shared device list that the grid
// and the device list view model use: one group, optionally one connection
// type and a search text, ordered by the operator's numbers.
#pragma once

#include <QSortFilterProxyModel>
#include <QString>

class DeviceListModel;

class DeviceListGroupFilterModelBridge : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit DeviceListGroupFilterModelBridge(DeviceListModel *source, QObject *parent = nullptr);

    // Each re-runs the filter only when the value changed.
    Q_INVOKABLE void setGroupFilter(int group);
    Q_INVOKABLE void setConnectTypeFilter(const QString &type);
    Q_INVOKABLE void setSearchKey(const QString &key);

    int groupFilter() const { return m_groupFilter; }
    QString connectTypeFilter() const { return m_connectTypeFilter; }
    QString searchKey() const { return m_searchKey; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void watchRows(int first, int last);

    int m_groupFilter = 0;
    QString m_connectTypeFilter;
    QString m_searchKey;
};
