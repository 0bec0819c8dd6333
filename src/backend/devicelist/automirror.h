// Starts the mirror of every usable phone after each scan and every few
// seconds while "Auto mirror" is on; switching it takes effect at once.
// Phones the user stopped stay stopped (the mirror manager remembers them).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class DeviceListModel;
class DeviceManager;
class MirrorManager;

class AutoMirror : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    static constexpr int kIntervalMs = 3000;

    // Starts disabled.
    AutoMirror(DeviceListModel *devices, DeviceManager *scanner, MirrorManager *mirror, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

public slots:
    void startUsablePhones();

signals:
    void enabledChanged();

private:
    QPointer<DeviceListModel> m_devices;
    QPointer<MirrorManager> m_mirror;
    QTimer m_timer;
    bool m_enabled = false;
};
