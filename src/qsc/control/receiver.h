// Acts on device messages from the phone: the phone's clipboard reaches the
// desktop clipboard; application list and icon answers become signals.
#pragma once

#include <QObject>

namespace qsc {

class DeviceMsg;

class Receiver : public QObject
{
    Q_OBJECT

public:
    explicit Receiver(QObject *parent = nullptr);

    void recvDeviceMsg(DeviceMsg *msg);

signals:
    void appListItem(quint32 requestId, const QByteArray &payload);
    void appListFinished(quint32 requestId, int count, int errorCode);
    void appIcon(quint32 requestId, const QString &packageName, const QByteArray &pngData);
};

} // namespace qsc
