// A filter by group on top of any model of devices, one instance per use: the
// sidebar's group sections list the devices of each group through it.
#pragma once

#include <QSortFilterProxyModel>

class GroupFilterProxyModelBridge : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel WRITE setSourceModel NOTIFY sourceModelChanged)
    Q_PROPERTY(int filterGroup READ filterGroup WRITE setFilterGroup NOTIFY filterGroupChanged)

public:
    explicit GroupFilterProxyModelBridge(QObject *parent = nullptr);

    int filterGroup() const { return m_filterGroup; }
    void setFilterGroup(int group);
    void setSourceModel(QAbstractItemModel *model) override;

signals:
    // The base class's own notice carries a private tag that a property cannot name.
    void sourceModelChanged();
    void filterGroupChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    int m_filterGroup = 0;
};
