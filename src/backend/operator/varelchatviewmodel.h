// The quick messages: a small library of canned messages in groups, in memory
// only, and the sending of one message to one phone through the companion
// input method.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStandardItemModel>
#include <QString>
#include <QVector>

class AdbCommandBridge;
class DeviceListModel;
class TextSender;

class VarelChatViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentGroupId READ currentGroupId NOTIFY currentGroupIdChanged)

public:
    enum GroupRole { GroupIdRole = Qt::UserRole + 1, GroupNameRole, GroupSelectRole };
    enum MessageRole { MessageIdRole = Qt::UserRole + 1, MessageNameRole, MessageContentRole, MessageGroupRole };

    // The documents' form: the shared device list and the controllers' command service.
    explicit VarelChatViewModel(QObject *parent = nullptr);
    VarelChatViewModel(DeviceListModel *devices, AdbCommandBridge *commands, QObject *parent = nullptr);

    int currentGroupId() const { return m_currentGroupId; }

    // Groups: messageGroupId, messageGroupName, messageGroupSelect.
    Q_INVOKABLE QObject *chatMessageGroupModel() { return m_groupModel; }
    // The current group's messages in insertion order: messageId, messageName, messageContent, messageGroupId.
    Q_INVOKABLE QObject *chatMessageModel() { return m_shownModel; }
    Q_INVOKABLE void selectGroup(int id);
    // The new group's id; -1 for an empty name.
    Q_INVOKABLE int addChatMessageGroup(const QString &name);
    Q_INVOKABLE void removeChatMessageGroup(int id);
    // The group defaults (groupId ≤ 0) to the current one, or 1 while none is
    // current. The new message's id; -1 for an empty content or a group that does not exist.
    Q_INVOKABLE int addChatMessage(const QString &name, const QString &content, int groupId = 0);
    Q_INVOKABLE void editChatMessage(int id, const QString &name, const QString &content);
    Q_INVOKABLE void removeChatMessage(int id);
    // Types the content into the phone; its answer comes as messageSent. False
    // when nothing was sent (no such phone, or an empty text).
    Q_INVOKABLE bool sendMessage(const QString &serial, const QString &content, bool viaInputMethod);

signals:
    void currentGroupIdChanged();
    void messageSent(const QString &serial, bool success, const QString &output);

private:
    struct Message
    {
        int id = 0;
        QString name;
        QString content;
        int groupId = 0;
    };

    int groupRow(int id) const;
    void setCurrentGroup(int id);
    void refreshShown();

    QPointer<DeviceListModel> m_devices;
    TextSender *m_sender;
    // Children of this object: the engine must not take them for its own.
    QStandardItemModel *m_groupModel;
    QStandardItemModel *m_shownModel;
    QVector<Message> m_messages;
    int m_currentGroupId = 1;
    int m_nextGroupId = 2;
    int m_nextMessageId = 2;
};
