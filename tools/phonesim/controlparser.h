#pragma once
// Decoding of the control messages a console writes to the control socket.
// Written from the wire format alone (big-endian fields, type byte first).

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace control {

enum Type {
    InjectKeycode = 0,
    InjectText = 1,
    InjectTouch = 2,
    InjectScroll = 3,
    BackOrScreenOn = 4,
    ExpandNotificationPanel = 5,
    ExpandSettingsPanel = 6,
    CollapsePanels = 7,
    GetClipboard = 8,
    SetClipboard = 9,
    SetDisplayPower = 10,
    RotateDevice = 11,
    UhidCreate = 12,
    UhidInput = 13,
    UhidDestroy = 14,
    OpenHardKeyboardSettings = 15,
    StartApp = 16,
    ResetVideo = 17,
    ScanFile = 22,
    RequestAppList = 23,
    RequestAppIcon = 24,
};

struct Message
{
    int type = -1;
    QString name;        // "inject_touch", ...
    QJsonObject fields;  // decoded fields, as logged
    QString text;        // text, clipboard, app name, path or package
    double x = 0, y = 0; // position (touch, scroll)
    int width = 0, height = 0;
    int action = 0;
    qint64 keycode = 0;
    quint64 sequence = 0;
    bool flag = false; // paste (set clipboard) or on (display power)
    quint32 requestId = 0;
};

// Parses the message at the start of `buf`: > 0 bytes used, 0 incomplete,
// -1 unknown type, -2 a length beyond its limit.
int parse(const QByteArray &buf, Message *msg);

} // namespace control
