/*
 * Keeps device groups in two QStandardItemModels: the full one starts with built-in "All" and
 * "Ungrouped" rows, and the lite one holds only the stored groups. Stored groups are read from
 * settings as "id|name" entries at construction, and save() writes them back after each edit.
 * refreshGroupLabels recounts devices per group and rewrites each label as "name (count)". The
 * bare name stays in RawNameRole, so counts never pile up on the label.
 */
#include "devicelist/groupviewmodelbridge.h"

#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "services.h"
#include "services/languagemanagebridge.h"
#include "settingsstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QStandardItemModel>

namespace {

const QString kGroupsKey = QStringLiteral("groups/customList");
// Translated at every refresh, so a language switch renames the built-in rows.
const char kContext[] = "Dynamic";
const char *const kAllText = QT_TRANSLATE_NOOP("Dynamic", "All");
const char *const kUngroupedText = QT_TRANSLATE_NOOP("Dynamic", "Ungrouped");

QStandardItemModel *makeModel(QObject *parent)
{
    auto *model = new QStandardItemModel(0, 1, parent);
    // One column whose roles are exposed under these names to QML delegates.
    model->setItemRoleNames({{Qt::DisplayRole, "groupName"},
                             {GroupViewModelBridge::GroupIdRole, "groupId"},
                             {GroupViewModelBridge::RawNameRole, "rawName"}});
    return model;
}

QStandardItem *makeItem(int id, const QString &name)
{
    auto *item = new QStandardItem(name);
    item->setData(id, GroupViewModelBridge::GroupIdRole);
    // RawNameRole keeps the name without a count; the display text is overwritten with the counted
    // label.
    item->setData(name, GroupViewModelBridge::RawNameRole);
    item->setEditable(false);
    return item;
}

} // namespace

GroupViewModelBridge::GroupViewModelBridge(DeviceListModel *devices, QObject *parent)
    : QObject(parent)
    , m_groupListModel(makeModel(this))
    , m_liteGroupListModel(makeModel(this))
    , m_devices(devices)
{
    // The built-in rows exist only in the full model; their labels are translated again on each
    // refresh.
    m_groupListModel->appendRow(makeItem(kAllGroupId, QCoreApplication::translate(kContext, kAllText)));
    m_groupListModel->appendRow(makeItem(kUngroupedGroupId, QCoreApplication::translate(kContext, kUngroupedText)));

    const QStringList entries = varelSettings()->value(kGroupsKey).toStringList();
    for (const QString &entry : entries) {
        const int bar = entry.indexOf(QLatin1Char('|'));
        // Entries with no bar, or with nothing before it, are skipped: "3|Work" gives id 3 and the
        // name "Work", while "|Work" is dropped.
        if (bar <= 0)
            continue;
        bool ok = false;
        const int id = entry.left(bar).toInt(&ok);
        // An empty name is a group the user made so; its members still carry the id.
        const QString name = entry.mid(bar + 1);
        // Non-numeric or non-positive ids are dropped with a warning, for example "abc|Work" or
        // "0|Work".
        if (!ok || id <= 0) {
            qWarning().noquote() << "[group] skipping stored entry" << entry;
            continue;
        }
        appendGroup(id, name);
        // The next new group gets one more than the highest stored id: stored ids 2 and 5 give 6.
        m_nextGroupId = std::max(m_nextGroupId, id + 1);
    }

    if (m_devices) {
        // Any change in device count, data or state, or a language switch, relabels every row.
        connect(m_devices, &DeviceListModel::countChanged, this, &GroupViewModelBridge::refreshGroupLabels);
        connect(m_devices, &QAbstractItemModel::dataChanged, this, &GroupViewModelBridge::refreshGroupLabels);
        connect(m_devices, &DeviceListModel::deviceStateChanged, this, &GroupViewModelBridge::refreshGroupLabels);
        connect(backend::languageManage(), &LanguageManageBridge::languageChanged, this,
                &GroupViewModelBridge::refreshGroupLabels);
        refreshGroupLabels();
    }
}

void GroupViewModelBridge::appendGroup(int id, const QString &name)
{
    m_groupListModel->appendRow(makeItem(id, name));
    m_liteGroupListModel->appendRow(makeItem(id, name));
}

QString GroupViewModelBridge::itemName(const QStandardItem *item)
{
    // Only items that never had a raw name fall back to their label; an empty
    // raw name stays empty, or every refresh would append another count.
    const QVariant raw = item->data(RawNameRole);
    return raw.isValid() ? raw.toString() : item->text();
}

void GroupViewModelBridge::refreshGroupLabels()
{
    if (!m_devices)
        return;
    QHash<int, int> counts;
    const QVector<QmlDevice *> devices = m_devices->devices();
    for (const QmlDevice *device : devices)
        ++counts[device->groupId()];
    // Group 0 is "ungrouped" on the devices but "All" among the labels.
    counts[kUngroupedGroupId] = counts.value(0);
    counts[kAllGroupId] = devices.size();

    for (QStandardItemModel *model : {m_groupListModel, m_liteGroupListModel}) {
        for (int row = 0; row < model->rowCount(); ++row) {
            QStandardItem *item = model->item(row);
            const int id = item->data(GroupIdRole).toInt();
            QString name;
            if (id == kAllGroupId)
                name = QCoreApplication::translate(kContext, kAllText);
            else if (id == kUngroupedGroupId)
                name = QCoreApplication::translate(kContext, kUngroupedText);
            else
                name = itemName(item);
            // Writes only on change, to avoid needless item notifications on every refresh.
            if (item->data(RawNameRole).toString() != name)
                item->setData(name, RawNameRole);
            const QString label = QStringLiteral("%1 (%2)").arg(name, QString::number(counts.value(id)));
            if (item->text() != label)
                item->setText(label);
        }
    }
}

void GroupViewModelBridge::addGroup(const QString &name)
{
    // Ids only grow, so a new group never reuses the id of a removed one whose former members
    // still carry it.
    appendGroup(m_nextGroupId++, name);
    save();
    refreshGroupLabels();
}

void GroupViewModelBridge::setGroupName(int id, const QString &name)
{
    for (QStandardItemModel *model : {m_groupListModel, m_liteGroupListModel}) {
        for (int row = 0; row < model->rowCount(); ++row) {
            QStandardItem *item = model->item(row);
            if (item->data(GroupIdRole).toInt() != id)
                continue;
            // Both the raw name and the text are set; the refresh below adds the count back to the
            // text.
            item->setData(name, RawNameRole);
            item->setText(name);
        }
    }
    save();
    refreshGroupLabels();
}

void GroupViewModelBridge::removeGroup(int id)
{
    // Members keep their group id: they then show under "All" only.
    for (QStandardItemModel *model : {m_groupListModel, m_liteGroupListModel}) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row)->data(GroupIdRole).toInt() == id) {
                // Removes only the first row with this id in each model.
                model->removeRow(row);
                break;
            }
        }
    }
    save();
    refreshGroupLabels();
}

void GroupViewModelBridge::reorderGroups(const QVariantList &ids)
{
    // Listed groups first in the given order, then any the list missed in their old order;
    // unknown or repeated ids are ignored, so a stale list from the panel loses no group.
    for (QStandardItemModel *model : {m_groupListModel, m_liteGroupListModel}) {
        // The full model's two built-in rows stay fixed. With rows 3, 5, 7 and ids [7, 3, 9, 3],
        // the new order is 7, 3, then 5.
        const int first = model == m_groupListModel ? 2 : 0;
        QList<QList<QStandardItem *>> rows;
        while (model->rowCount() > first)
            rows << model->takeRow(first);
        for (const QVariant &wanted : ids) {
            bool ok = false;
            const int id = wanted.toInt(&ok);
            for (int i = 0; ok && i < rows.size(); ++i) {
                if (rows[i].first()->data(GroupIdRole).toInt() == id) {
                    model->appendRow(rows.takeAt(i));
                    break;
                }
            }
        }
        for (const QList<QStandardItem *> &row : rows)
            model->appendRow(row);
    }
    save();
    refreshGroupLabels();
}

QString GroupViewModelBridge::getGroupName(int id) const
{
    // Searches the full model, built-in rows included, and returns the raw name; an unknown id
    // gives an empty string.
    for (int row = 0; row < m_groupListModel->rowCount(); ++row) {
        const QStandardItem *item = m_groupListModel->item(row);
        if (item->data(GroupIdRole).toInt() == id)
            return itemName(item);
    }
    return QString();
}

QObject *GroupViewModelBridge::groupListModel() const
{
    return m_groupListModel;
}

QObject *GroupViewModelBridge::liteGroupListModel() const
{
    return m_liteGroupListModel;
}

void GroupViewModelBridge::save() const
{
    QStringList entries;
    for (int row = 0; row < m_groupListModel->rowCount(); ++row) {
        const QStandardItem *item = m_groupListModel->item(row);
        const int id = item->data(GroupIdRole).toInt();
        // Only positive ids are written, matching what the constructor accepts on reading them
        // back.
        if (id > 0)
            entries << QString::number(id) + QLatin1Char('|') + itemName(item);
    }
    auto settings = varelSettings();
    settings->setValue(kGroupsKey, entries);
    // Written to storage at once rather than left for later.
    settings->sync();
}
