// One phone as the user interface and the rest of the backend see it: serial,
// the operator's number and name, state, selection, group and capture settings.
// The user-edited metadata persists per serial in the settings store.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QmlDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serial READ serial CONSTANT)
    Q_PROPERTY(QString uuid READ serial CONSTANT)
    // The phone's adb server as "host:port"; empty for the local server.
    Q_PROPERTY(QString adbServer READ adbServer CONSTANT)
    // The machine of that server (empty for the local one), as shown on the tile.
    Q_PROPERTY(QString adbHost READ adbHost CONSTANT)
    // The serial that adb itself shows for the phone.
    Q_PROPERTY(QString adbSerial READ adbSerial CONSTANT)
    Q_PROPERTY(int number READ number WRITE setNumber NOTIFY numberChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int connectType READ connectType WRITE setConnectType NOTIFY connectTypeChanged)
    Q_PROPERTY(int deviceState READ deviceState WRITE setDeviceState NOTIFY deviceStateChanged)
    Q_PROPERTY(bool hostControl READ hostControl WRITE setHostControl NOTIFY hostControlChanged)
    Q_PROPERTY(bool isRemote READ isRemote NOTIFY connectTypeChanged)
    Q_PROPERTY(bool shared READ shared WRITE setShared NOTIFY sharedChanged)
    Q_PROPERTY(bool singleWindow READ singleWindow WRITE setSingleWindow NOTIFY singleWindowChanged)
    Q_PROPERTY(bool select READ select WRITE setSelect NOTIFY selectChanged)
    Q_PROPERTY(int groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(int captureOrientationLock READ captureOrientationLock WRITE setCaptureOrientationLock NOTIFY
                   captureOrientationChanged)
    Q_PROPERTY(int captureOrientation READ captureOrientation WRITE setCaptureOrientation NOTIFY
                   captureOrientationChanged)
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIpAddress NOTIFY ipAddressChanged)
    // Where the phone sits in the rack ("B3-17"), set by the operator; stored with its metadata.
    Q_PROPERTY(QString slotLabel READ slotLabel WRITE setSlotLabel NOTIFY slotLabelChanged)
    // Automatic starts that failed in a row (the mirror manager backs off), and how the last one failed.
    Q_PROPERTY(int mirrorFailures READ mirrorFailures NOTIFY mirrorFailureChanged)
    Q_PROPERTY(int mirrorFailureKind READ mirrorFailureKind NOTIFY mirrorFailureChanged)
    Q_PROPERTY(QObject *deviceRendererViewModel READ deviceRendererViewModel CONSTANT)
    Q_PROPERTY(QObject *singleWindowRendererViewModel READ singleWindowRendererViewModel CONSTANT)
    Q_PROPERTY(QObject *deviceControllerViewModel READ deviceControllerViewModel CONSTANT)

public:
    enum DeviceState { Unknown = 0, Offline = 1, Connected = 2, Unauthorized = 3, Starting = 4, Mirroring = 5 };
    Q_ENUM(DeviceState)
    enum ConnectType { USB = 0, WiFi = 1, Remote = 2 };
    Q_ENUM(ConnectType)
    enum MirrorFailureKind { NoMirrorFailure = 0, StartFailed = 1, EndedAtOnce = 2 };
    Q_ENUM(MirrorFailureKind)

    explicit QmlDevice(const QString &serial, QObject *parent = nullptr);

    // "devices/<Base64 of the serial's UTF-8>/<field>": keeps ':' and '/' of
    // network serials out of the key path.
    static QString deviceMetaKey(const QString &serial, const QString &field);

    QString serial() const { return m_serial; }
    QString adbServer() const;
    QString adbHost() const;
    QString adbSerial() const;
    int number() const { return m_number; }
    QString name() const { return m_name; }
    bool hasCustomName() const { return m_customName; }
    int connectType() const { return m_connectType; }
    int deviceState() const { return m_deviceState; }
    bool hostControl() const { return m_hostControl; }
    bool isRemote() const { return m_connectType == WiFi || m_connectType == Remote; }
    bool shared() const { return m_shared; }
    bool singleWindow() const { return m_singleWindow; }
    bool select() const { return m_select; }
    int groupId() const { return m_groupId; }
    int captureOrientationLock() const { return m_captureOrientationLock; }
    int captureOrientation() const { return m_captureOrientation; }
    QString ipAddress() const { return m_ipAddress; }
    // The USB port path `adb devices -l` gives ("1-1.4.2"); empty for network phones.
    QString usbPath() const { return m_usbPath; }
    void setUsbPath(const QString &path) { m_usbPath = path; }
    // Whether its adb server's last listing named it (a history row is shown Offline without).
    bool adbListed() const { return m_adbListed; }
    void setAdbListed(bool listed) { m_adbListed = listed; }
    int mirrorFailures() const { return m_mirrorFailures; }
    int mirrorFailureKind() const { return m_mirrorFailureKind; }

    // The grid and stand-alone renderers; the controller reads as null until it exists.
    QObject *deviceRendererViewModel() const { return m_deviceRenderer; }
    QObject *singleWindowRendererViewModel() const { return m_singleWindowRenderer; }
    QObject *deviceControllerViewModel() const { return m_controller; }

    void setNumber(int number);
    void setName(const QString &name);
    // The phone's own name: shown unless the operator named the phone.
    void setAutoName(const QString &name);
    void setConnectType(int type);
    void setDeviceState(int state);
    void setHostControl(bool on);
    void setShared(bool on);
    void setSingleWindow(bool on);
    void setSelect(bool on);
    void setGroupId(int id);
    void setCaptureOrientationLock(int lock);
    void setCaptureOrientation(int orientation);
    void setIpAddress(const QString &address);
    QString slotLabel() const { return m_slotLabel; }
    // Trimmed, at most kMaxSlotLabel characters; empty removes it.
    void setSlotLabel(const QString &label);
    static constexpr int kMaxSlotLabel = 24;
    void setMirrorFailure(int failures, int kind);

signals:
    void numberChanged();
    void nameChanged();
    void connectTypeChanged();
    void deviceStateChanged();
    void hostControlChanged();
    void sharedChanged();
    void singleWindowChanged();
    void selectChanged();
    void groupIdChanged();
    void captureOrientationChanged();
    void ipAddressChanged();
    void slotLabelChanged();
    void mirrorFailureChanged();

private:
    void storeMeta(const QString &field, const QVariant &value) const;

    const QString m_serial;
    int m_number = 0;
    QString m_name;
    bool m_customName = false;
    int m_connectType = USB;
    int m_deviceState = Unknown;
    bool m_hostControl = false;
    bool m_shared = false;
    bool m_singleWindow = false;
    bool m_select = false;
    int m_groupId = 0;
    int m_captureOrientationLock = 0;
    int m_captureOrientation = 0;
    QString m_ipAddress;
    QString m_usbPath;
    bool m_adbListed = false;
    QString m_slotLabel;
    int m_mirrorFailures = 0;
    int m_mirrorFailureKind = NoMirrorFailure;
    QPointer<QObject> m_deviceRenderer;
    QPointer<QObject> m_singleWindowRenderer;
    QPointer<QObject> m_controller;
};
