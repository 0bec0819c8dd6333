// The user's device groups, stored in the settings, as two list models for the
// user interface: one with the built-in "All" and "Ungrouped" rows and one
// without. Labels carry the number of devices in each group.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class DeviceListModel;
class QStandardItem;
class QStandardItemModel;

class GroupViewModelBridge : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *listModel READ groupListModel CONSTANT)

public:
    enum Role { GroupIdRole = Qt::UserRole + 1, RawNameRole };
    static constexpr int kAllGroupId = 0;
    static constexpr int kUngroupedGroupId = -1;

    // `devices` may be null: the labels then carry no counts.
    explicit GroupViewModelBridge(DeviceListModel *devices, QObject *parent = nullptr);

    Q_INVOKABLE void addGroup(const QString &name);
    Q_INVOKABLE void setGroupName(int id, const QString &name);
    Q_INVOKABLE void removeGroup(int id);
    // The user groups in the order of `ids` (group ids); the order is stored.
    Q_INVOKABLE void reorderGroups(const QVariantList &ids);
    Q_INVOKABLE QString getGroupName(int id) const;
    Q_INVOKABLE QObject *groupListModel() const;
    Q_INVOKABLE QObject *liteGroupListModel() const;

    int nextGroupId() const { return m_nextGroupId; }

public slots:
    void refreshGroupLabels();

private:
    void appendGroup(int id, const QString &name);
    void save() const;
    static QString itemName(const QStandardItem *item);

    QStandardItemModel *m_groupListModel;
    QStandardItemModel *m_liteGroupListModel;
    QPointer<DeviceListModel> m_devices;
    int m_nextGroupId = 1;
};
