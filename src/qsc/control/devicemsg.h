// Messages from the phone's server to the console on the control connection.
// deserialize() parses the first message of a receive buffer that may hold
// several messages or only part of one.
#pragma once

#include <QByteArray>
#include <QString>

namespace qsc {

class DeviceMsg
{
public:
    enum DeviceMsgType {
        DMT_NULL = -1,
        DMT_GET_CLIPBOARD = 0,
        DMT_ACK_CLIPBOARD = 1,
        DMT_UHID_OUTPUT = 2,
        DMT_APP_LIST_ITEM = 3,
        DMT_APP_LIST_FINISHED = 4,
        DMT_APP_ICON = 5,
    };

    static constexpr quint32 kAppListItemMaxBytes = 262144;
    static constexpr quint32 kAppIconMaxBytes = 262144;
    static constexpr quint32 kAppIconNameMaxBytes = 1024;
    // The phone's clipboard is bounded too, so a lying length cannot make the
    // console buffer without limit: no clipboard the server sends comes near it.
    static constexpr quint32 kClipboardMaxBytes = 1024 * 1024;

    // > 0: bytes the message occupies; 0: incomplete, wait for more;
    // < 0: unsupported type or a length over its cap (the connection must close).
    qint32 deserialize(const QByteArray &bytes);

    qint32 type() const { return m_type; }
    quint32 requestId() const { return m_requestId; }
    qint32 count() const { return m_count; }
    qint32 errorCode() const { return m_errorCode; }
    QString text() const { return m_text; }
    QByteArray data() const { return m_data; }
    void getClipboardMsgData(QString &text) const;

private:
    void reset();

    qint32 m_type = DMT_NULL;
    quint32 m_requestId = 0;
    qint32 m_count = 0;
    qint32 m_errorCode = 0;
    QString m_text;
    QByteArray m_data;
};

} // namespace qsc
