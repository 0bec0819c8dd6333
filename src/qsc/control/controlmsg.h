// Messages from the console to the phone's server on the control connection,
// serialized byte for byte. A ControlMsg is a desktop event so that it can be
// posted to the controller's event queue, which owns and deletes it.
#pragma once

#include "control/androidinput.h"

#include <QByteArray>
#include <QEvent>
#include <QRect>
#include <QString>

class QBuffer;

namespace qsc {

class QScrcpyEvent : public QEvent
{
public:
    static constexpr QEvent::Type kControlType = QEvent::Type(1002);
    explicit QScrcpyEvent(QEvent::Type type)
        : QEvent(type)
    {
    }
};

class ControlMsg : public QScrcpyEvent
{
public:
    enum ControlMsgType : quint8 {
        CMT_INJECT_KEYCODE = 0,
        CMT_INJECT_TEXT = 1,
        CMT_INJECT_TOUCH = 2,
        CMT_INJECT_SCROLL = 3,
        CMT_EXPAND_NOTIFICATION_PANEL = 5,
        CMT_SET_CLIPBOARD = 9,
        CMT_SET_DISPLAY_POWER = 10,
        CMT_START_APP = 16,
        CMT_SCAN_FILE = 22,
        CMT_REQUEST_APP_LIST = 23,
        CMT_REQUEST_APP_ICON = 24,
    };

    static constexpr int kInjectTextMaxUnits = 300;
    static constexpr int kClipboardTextMaxUnits = 262130;
    static constexpr int kAppNameMaxBytes = 255;
    static constexpr int kScanPathMaxBytes = 256;

    explicit ControlMsg(ControlMsgType type);

    ControlMsgType type() const { return m_type; }

    void setInjectKeycodeMsgData(AndroidKeyeventAction action, AndroidKeycode keycode, quint32 repeat,
                                 AndroidMetastate metastate);
    void setInjectTextMsgData(const QString &text);
    // `position`: top-left is the point, size is the picture size it refers to.
    void setInjectTouchMsgData(quint64 id, AndroidMotioneventAction action, AndroidMotioneventButtons actionButton,
                               AndroidMotioneventButtons buttons, const QRect &position, float pressure);
    void setInjectScrollMsgData(const QRect &position, float hScroll, float vScroll,
                                AndroidMotioneventButtons buttons);
    void setSetClipboardMsgData(const QString &text, bool paste);
    void setDisplayPowerData(bool on);
    void setStartAppData(const QString &name);
    void setScanFileData(const QString &path);
    void setRequestAppData(quint32 requestId);
    void setRequestAppIconData(quint32 requestId, const QString &packageName);

    QByteArray serializeData() const;

    // Fixed-point encodings of the wire format.
    static quint16 toFixedPointPressure(float pressure);
    static qint16 toFixedPointScroll(float amount);

private:
    static void writePosition(QBuffer &buffer, const QRect &position);

    const ControlMsgType m_type;
    // Fields of every kind; each setter fills the ones its type uses.
    quint8 m_action = 0;
    quint32 m_keycode = 0;
    quint32 m_repeat = 0;
    quint32 m_metastate = 0;
    quint64 m_pointerId = 0;
    QRect m_position;
    float m_pressure = 0;
    float m_hScroll = 0;
    float m_vScroll = 0;
    quint32 m_actionButton = 0;
    quint32 m_buttons = 0;
    QByteArray m_text;
    bool m_paste = false;
    bool m_on = false;
    quint32 m_requestId = 0;
};

} // namespace qsc
