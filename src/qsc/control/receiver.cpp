/*
 * Dispatches a parsed device message by type. The phone's clipboard text is written to the desktop
 * clipboard unless it already matches. Application list items, list completion and icons are
 * re-emitted as signals carrying their request id.
 */
#include "control/receiver.h"

#include "control/devicemsg.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

namespace qsc {

Receiver::Receiver(QObject *parent)
    : QObject(parent)
{
}

void Receiver::recvDeviceMsg(DeviceMsg *msg)
{
    if (!msg)
        return;
    switch (msg->type()) {
    case DeviceMsg::DMT_GET_CLIPBOARD: {
        qInfo("Device clipboard copied");
        QString text;
        msg->getClipboardMsgData(text);
        QClipboard *board = QGuiApplication::clipboard();
        // With no clipboard object the text is dropped.
        if (!board)
            break;
        // Rewriting an equal text would still notify every clipboard listener.
        if (board->text() == text) {
            qDebug("Computer clipboard unchanged");
            break;
        }
        board->setText(text);
        break;
    }
    case DeviceMsg::DMT_APP_LIST_ITEM:
        emit appListItem(msg->requestId(), msg->data());
        break;
    case DeviceMsg::DMT_APP_LIST_FINISHED:
        emit appListFinished(msg->requestId(), msg->count(), msg->errorCode());
        break;
    case DeviceMsg::DMT_APP_ICON:
        emit appIcon(msg->requestId(), msg->text(), msg->data());
        break;
    default:
        break; // clipboard acknowledgements and HID output are dropped
    }
}

} // namespace qsc
