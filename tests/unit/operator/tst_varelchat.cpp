// The quick message library: the initial group and message, groups and
// messages added, edited and removed (the current group's removal and the
// last group's), ids that never go back, and a message typed into one phone.
#include "appidentity.h"
#include "bridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "fakeadblog.h"
#include "operator/varelchatviewmodel.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

// Each slot makes its own view model. Only sendTypesIntoOnePhone gives it a device list and a
// command bridge; the other slots pass null for both.
class TestVarelChat : public QObject
{
    Q_OBJECT

    FakeAdbLog m_adb;

    // "id:name:selected" per group, "id:name:content" per shown message.
    static QStringList groups(VarelChatViewModel &vm)
    {
        // The cast assumes the group model is a QStandardItemModel, with one row per group in
        // column 0.
        auto *m = qobject_cast<QStandardItemModel *>(vm.chatMessageGroupModel());
        QStringList out;
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex i = m->index(row, 0);
            out << QStringLiteral("%1:%2:%3")
                       .arg(i.data(VarelChatViewModel::GroupIdRole).toInt())
                       .arg(i.data(VarelChatViewModel::GroupNameRole).toString())
                       .arg(i.data(VarelChatViewModel::GroupSelectRole).toBool() ? "on" : "off");
        }
        return out;
    }
    static QStringList shown(VarelChatViewModel &vm)
    {
        // This model holds only the messages of the current group.
        auto *m = qobject_cast<QStandardItemModel *>(vm.chatMessageModel());
        QStringList out;
        for (int row = 0; row < m->rowCount(); ++row) {
            const QModelIndex i = m->index(row, 0);
            out << QStringLiteral("%1:%2:%3")
                       .arg(i.data(VarelChatViewModel::MessageIdRole).toInt())
                       .arg(i.data(VarelChatViewModel::MessageNameRole).toString(),
                            i.data(VarelChatViewModel::MessageContentRole).toString());
        }
        return out;
    }

private slots:
    void initTestCase() { appidentity::apply(); }

    void initialContent()
    {
        // A fresh model holds one group, id 1, which is selected and current, and that group holds
        // message id 1.
        VarelChatViewModel vm(nullptr, nullptr);
        QCOMPARE(groups(vm), QStringList{QString::fromUtf8("1:默认分组:on")});
        QCOMPARE(shown(vm), QStringList{QString::fromUtf8("1:你好:您好")});
        QCOMPARE(vm.currentGroupId(), 1);
        // The group model is parented to the view model, so it is deleted together with it.
        QCOMPARE(vm.chatMessageGroupModel()->parent(), &vm);
    }

    void groupsAndMessages()
    {
        VarelChatViewModel vm(nullptr, nullptr);
        // The testers fail the slot if either model breaks its invariants while rows change below.
        QAbstractItemModelTester groupTester(qobject_cast<QAbstractItemModel *>(vm.chatMessageGroupModel()),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester shownTester(qobject_cast<QAbstractItemModel *>(vm.chatMessageModel()),
                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy current(&vm, &VarelChatViewModel::currentGroupIdChanged);
        // An empty name is refused. Group ids continue from the initial group's 1.
        QCOMPARE(vm.addChatMessageGroup(QString()), -1);
        QCOMPARE(vm.addChatMessageGroup(QStringLiteral("work")), 2);
        QCOMPARE(vm.addChatMessageGroup(QStringLiteral("home")), 3);
        // A new message goes to the current group unless one is named.
        QCOMPARE(vm.addChatMessage(QStringLiteral("n"), QString()), -1);
        QCOMPARE(vm.addChatMessage(QStringLiteral("hi"), QStringLiteral("hello")), 2);
        // The third argument names the group. Message ids run across all groups, so this one is 3
        // although group 2 held none. An unknown group such as 9 gives -1.
        QCOMPARE(vm.addChatMessage(QStringLiteral("w"), QStringLiteral("at work"), 2), 3);
        QCOMPARE(vm.addChatMessage(QStringLiteral("x"), QStringLiteral("nowhere"), 9), -1);
        QCOMPARE(shown(vm), QStringList({QString::fromUtf8("1:你好:您好"), "2:hi:hello"}));
        vm.selectGroup(2);
        QCOMPARE(vm.currentGroupId(), 2);
        QCOMPARE(groups(vm).at(1), QStringLiteral("2:work:on"));
        QCOMPARE(shown(vm), QStringList{"3:w:at work"});
        // Selecting an unknown group leaves the current group as it was.
        vm.selectGroup(42);
        QCOMPARE(vm.currentGroupId(), 2);
        // The edit finds the message by id and replaces both its name and its content.
        vm.editChatMessage(3, QStringLiteral("w2"), QStringLiteral("still at work"));
        QCOMPARE(shown(vm), QStringList{"3:w2:still at work"});

        // Removing the current group takes its messages; the first group left becomes current.
        vm.removeChatMessageGroup(2);
        QCOMPARE(vm.currentGroupId(), 1);
        QCOMPARE(groups(vm), QStringList({QString::fromUtf8("1:默认分组:on"), "3:home:off"}));
        vm.selectGroup(3);
        QVERIFY(shown(vm).isEmpty());
        // Group 1 is not current here, so removing it does not change the current group, and no
        // change signal is sent.
        vm.removeChatMessageGroup(1);
        QCOMPARE(vm.currentGroupId(), 3);
        vm.removeChatMessageGroup(3);
        // With no group left, the current group becomes -1 and both models are empty.
        QCOMPARE(vm.currentGroupId(), -1);
        QVERIFY(groups(vm).isEmpty());
        // No group: nothing can be added until one exists and is chosen; ids go on.
        QCOMPARE(vm.addChatMessage(QStringLiteral("n"), QStringLiteral("c")), -1);
        // Group ids go on at 4, and message ids go on at 4. A new group is not selected until
        // selectGroup is called.
        QCOMPARE(vm.addChatMessageGroup(QStringLiteral("new")), 4);
        vm.selectGroup(4);
        QCOMPARE(vm.addChatMessage(QStringLiteral("n"), QStringLiteral("c")), 4);
        vm.removeChatMessage(4);
        QVERIFY(shown(vm).isEmpty());
        // The five changes are to 2, 1, 3, −1 and 4. Selecting 42 and removing group 1 add none.
        QCOMPARE(current.count(), 5);
    }

    void sendTypesIntoOnePhone()
    {
        // This class has no init(), so this slot clears the settings and the adb log itself.
        QSettings().clear();
        m_adb.clear();
        DeviceListModel devices;
        devices.addDevice(QStringLiteral("p1"))->setDeviceState(QmlDevice::Connected);
        devices.addDevice(QStringLiteral("p2"))->setDeviceState(QmlDevice::Connected);
        // The app-wide bridge is used here, so calls reach FakeAdbLog.
        VarelChatViewModel vm(&devices, backend::adbCommandBridge());
        QSignalSpy sent(&vm, &VarelChatViewModel::messageSent);
        // An unknown serial fails at once, and so does empty text.
        QVERIFY(!vm.sendMessage(QStringLiteral("gone"), QStringLiteral("x"), true));
        QVERIFY(!vm.sendMessage(QStringLiteral("p1"), QString(), true));
        // The text mixes non-ASCII, shell characters and quotes. Base64 sends only letters,
        // digits, "+", "/" and "=", so adb gets it as one argument.
        const QString text = QString::fromUtf8("您好; $(id) \"x\"");
        QVERIFY(vm.sendMessage(QStringLiteral("p2"), text, false));
        // messageSent fires after adb answers and carries the serial and a success flag.
        QTRY_COMPARE_WITH_TIMEOUT(sent.count(), 1, 10000);
        QCOMPARE(sent.first().at(0).toString(), QStringLiteral("p2"));
        QVERIFY(sent.first().at(1).toBool());
        // The expected argument is the base64 of the text's UTF-8 bytes, passed as an extra to a
        // single broadcast on p2 alone.
        QCOMPARE(m_adb.deviceCalls(), QStringList{"-s p2 shell am broadcast -a ZARODURU_INPUT_B64 --es msg " +
                                                  QString::fromLatin1(text.toUtf8().toBase64())});
    }
};

QTEST_MAIN(TestVarelChat)

#include "tst_varelchat.moc"
