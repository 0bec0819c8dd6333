/*
 * Keeps canned messages in memory as one flat list tagged with group ids, and mirrors them into
 * two item models for the interface: one row per group, whose select flag marks the current group,
 * and the current group's messages only. Each change that touches the current group rebuilds the
 * shown model from the list through refreshShown, so the list stays the only source of truth.
 * Sending looks the phone up in the device list and hands it with the text to the TextSender,
 * whose delivered signal is passed on as messageSent.
 */
#include "operator/varelchatviewmodel.h"

#include "devicelist/devicelistmodel.h"
#include "operator/textsender.h"
#include "services.h"

namespace {

// Builds one group row; the select flag starts false and only setCurrentGroup turns it on.
QStandardItem *groupItem(int id, const QString &name)
{
    auto *item = new QStandardItem(name);
    item->setData(id, VarelChatViewModel::GroupIdRole);
    item->setData(name, VarelChatViewModel::GroupNameRole);
    item->setData(false, VarelChatViewModel::GroupSelectRole);
    return item;
}

} // namespace

// Takes the shared device list and command bridge from the backend's service accessors.
VarelChatViewModel::VarelChatViewModel(QObject *parent)
    : VarelChatViewModel(backend::sharedModel(), backend::adbCommandBridge(), parent)
{
}

VarelChatViewModel::VarelChatViewModel(DeviceListModel *devices, AdbCommandBridge *commands, QObject *parent)
    : QObject(parent)
    , m_devices(devices)
    , m_sender(new TextSender(commands, this))
    , m_groupModel(new QStandardItemModel(this))
    , m_shownModel(new QStandardItemModel(this))
{
    m_groupModel->setItemRoleNames({{GroupIdRole, "messageGroupId"},
                                    {GroupNameRole, "messageGroupName"},
                                    {GroupSelectRole, "messageGroupSelect"}});
    m_shownModel->setItemRoleNames({{MessageIdRole, "messageId"},
                                    {MessageNameRole, "messageName"},
                                    {MessageContentRole, "messageContent"},
                                    {MessageGroupRole, "messageGroupId"}});
    // Seeds group 1 with message id 1, matching the counters' start at 2 for the next ids;
    // setCurrentGroup then marks the row and fills the shown model.
    m_groupModel->appendRow(groupItem(1, QStringLiteral("默认分组")));
    m_messages.append({1, QStringLiteral("你好"), QStringLiteral("您好"), 1});
    setCurrentGroup(1);
    // The sender is a child of this object, so this link lasts exactly as long as both.
    connect(m_sender, &TextSender::delivered, this, &VarelChatViewModel::messageSent);
}

// Linear search over the group rows; -1 when no row carries the id.
int VarelChatViewModel::groupRow(int id) const
{
    for (int row = 0; row < m_groupModel->rowCount(); ++row) {
        if (m_groupModel->item(row)->data(GroupIdRole).toInt() == id)
            return row;
    }
    return -1;
}

// Selects exactly the row with this id and clears all others, writing only flags that differ so
// views get no needless updates. An id with no row, such as -1 after the last group is removed,
// clears every flag and leaves the shown model empty. The shown model is rebuilt every time, but
// the notify signal fires only when the id changes.
void VarelChatViewModel::setCurrentGroup(int id)
{
    for (int row = 0; row < m_groupModel->rowCount(); ++row) {
        QStandardItem *item = m_groupModel->item(row);
        const bool current = item->data(GroupIdRole).toInt() == id;
        if (item->data(GroupSelectRole).toBool() != current)
            item->setData(current, GroupSelectRole);
    }
    const bool changed = m_currentGroupId != id;
    m_currentGroupId = id;
    refreshShown();
    if (changed)
        emit currentGroupIdChanged();
}

// Rebuilds from scratch in list order rather than patching rows, so edits, removals and group
// switches all take this one path.
void VarelChatViewModel::refreshShown()
{
    m_shownModel->removeRows(0, m_shownModel->rowCount());
    for (const Message &m : qAsConst(m_messages)) {
        if (m.groupId != m_currentGroupId)
            continue;
        auto *item = new QStandardItem(m.content);
        item->setData(m.id, MessageIdRole);
        item->setData(m.name, MessageNameRole);
        item->setData(m.content, MessageContentRole);
        item->setData(m.groupId, MessageGroupRole);
        m_shownModel->appendRow(item);
    }
}

// Unknown ids are ignored rather than clearing the selection.
void VarelChatViewModel::selectGroup(int id)
{
    if (groupRow(id) >= 0)
        setCurrentGroup(id);
}

// Ids rise from 2 and are never reused, even after a removal; duplicate names are accepted.
int VarelChatViewModel::addChatMessageGroup(const QString &name)
{
    if (name.isEmpty())
        return -1;
    const int id = m_nextGroupId++;
    m_groupModel->appendRow(groupItem(id, name));
    return id;
}

// Removing a group also drops its messages, walking backwards so removeAt never skips an entry. If
// it was current, the first remaining row becomes current, or -1 when none is left.
void VarelChatViewModel::removeChatMessageGroup(int id)
{
    const int row = groupRow(id);
    if (row < 0)
        return;
    m_groupModel->removeRow(row);
    for (int i = m_messages.size() - 1; i >= 0; --i) {
        if (m_messages.at(i).groupId == id)
            m_messages.removeAt(i);
    }
    if (id == m_currentGroupId) {
        const int first = m_groupModel->rowCount() > 0 ? m_groupModel->item(0)->data(GroupIdRole).toInt() : -1;
        setCurrentGroup(first);
    }
}

int VarelChatViewModel::addChatMessage(const QString &name, const QString &content, int groupId)
{
    if (content.isEmpty())
        return -1;
    // Example: groupId 0 with current group 3 picks 3; with current group -1 (no groups left) it
    // picks 1, which then fails the row check below.
    const int group = groupId > 0 ? groupId : (m_currentGroupId < 1 ? 1 : m_currentGroupId);
    // A message in a group that does not exist would never be shown.
    if (groupRow(group) < 0)
        return -1;
    const int id = m_nextMessageId++;
    m_messages.append({id, name, content, group});
    if (group == m_currentGroupId)
        refreshShown();
    return id;
}

// Unknown ids do nothing; a message's group is never changed here.
void VarelChatViewModel::editChatMessage(int id, const QString &name, const QString &content)
{
    for (Message &m : m_messages) {
        if (m.id != id)
            continue;
        m.name = name;
        m.content = content;
        if (m.groupId == m_currentGroupId)
            refreshShown();
        return;
    }
}

// Stops at the first match; the shown model is rebuilt only when the removed message was visible.
void VarelChatViewModel::removeChatMessage(int id)
{
    for (int i = 0; i < m_messages.size(); ++i) {
        if (m_messages.at(i).id != id)
            continue;
        const bool shown = m_messages.at(i).groupId == m_currentGroupId;
        m_messages.removeAt(i);
        if (shown)
            refreshShown();
        return;
    }
}

// False when the device list is gone; otherwise the sender's own result, with the lookup for the
// serial passed to it as returned.
bool VarelChatViewModel::sendMessage(const QString &serial, const QString &content, bool viaInputMethod)
{
    return m_devices && m_sender->send(m_devices->getBySerial(serial), content, viaInputMethod);
}
