/*
 * Loads a phone's operator metadata from the settings store when it is built and keeps it in sync
 * afterwards. Setters for the number, name, slot label, group and capture fields compare first,
 * store only real changes and emit their notify signal. Connect type, state, sharing, selection,
 * IP address and failure counts live only in memory. hostControl and singleWindow also pass the
 * change on to the mirror manager when one exists. The adb accessors split the combined serial
 * through the adbtarget helpers.
 */
#include "devicelist/qmldevice.h"

#include "adbprocesstarget.h"
#include "mirror/mirrormanager.h"
#include "mirror/qmldevicecontroller.h"
#include "render/qmlvideorenderer.h"
#include "services.h"
#include "settingsstore.h"

#include <QSettings>

QString QmlDevice::adbServer() const
{
    return qsc::adbtarget::serverOf(m_serial).key();
}

QString QmlDevice::adbHost() const
{
    return qsc::adbtarget::serverOf(m_serial).host;
}

QString QmlDevice::adbSerial() const
{
    return qsc::adbtarget::serialOf(m_serial);
}

QmlDevice::QmlDevice(const QString &serial, QObject *parent)
    : QObject(parent)
    , m_serial(serial)
{
    // Missing keys give 0 or an empty string, so a serial seen for the first time starts with
    // number 0, group 0 and no slot label.
    const auto settings = varelSettings();
    const QString stored = settings->value(deviceMetaKey(serial, QStringLiteral("name"))).toString();
    // A stored name equal to the serial is no custom name: the phone's own name may replace it.
    m_customName = !stored.isEmpty() && stored != serial;
    m_name = m_customName ? stored : serial;
    m_number = settings->value(deviceMetaKey(serial, QStringLiteral("number")), 0).toInt();
    m_groupId = settings->value(deviceMetaKey(serial, QStringLiteral("groupId")), 0).toInt();
    m_captureOrientationLock =
        settings->value(deviceMetaKey(serial, QStringLiteral("captureOrientationLock")), 0).toInt();
    m_captureOrientation = settings->value(deviceMetaKey(serial, QStringLiteral("captureOrientation")), 0).toInt();
    // Cut to kMaxSlotLabel on load too, so an over-long stored value never shows; unlike
    // setSlotLabel, it is not simplified here.
    m_slotLabel = settings->value(deviceMetaKey(serial, QStringLiteral("slotLabel"))).toString().left(kMaxSlotLabel);
    // The controller and both renderers take this device as their parent, so they are deleted with
    // it.
    m_controller = new QmlDeviceController(serial, this);
    m_deviceRenderer = new QmlVideoRenderer(this);
    m_singleWindowRenderer = new QmlVideoRenderer(this);
}

QString QmlDevice::deviceMetaKey(const QString &serial, const QString &field)
{
    return QStringLiteral("devices/%1/%2").arg(QString::fromLatin1(serial.toUtf8().toBase64()), field);
}

void QmlDevice::storeMeta(const QString &field, const QVariant &value) const
{
    varelSettings()->setValue(deviceMetaKey(m_serial, field), value);
}

void QmlDevice::setNumber(int number)
{
    if (m_number == number)
        return;
    m_number = number;
    storeMeta(QStringLiteral("number"), number);
    emit numberChanged();
}

void QmlDevice::setName(const QString &name)
{
    // Set before the comparison, so setting the same name still makes it custom and blocks
    // setAutoName. An empty name is stored as well, and on the next load it reads as no custom
    // name, so the serial shows.
    m_customName = true;
    if (m_name != name) {
        m_name = name;
        emit nameChanged();
    }
    // Written even when unchanged: the name is now the operator's, not the phone's.
    storeMeta(QStringLiteral("name"), name);
}

void QmlDevice::setSlotLabel(const QString &label)
{
    // simplified trims and collapses inner runs of whitespace: "  B3   17 " becomes "B3 17". An
    // edit that only changes spacing is therefore a no-op.
    const QString clean = label.simplified().left(kMaxSlotLabel);
    if (clean == m_slotLabel)
        return;
    m_slotLabel = clean;
    storeMeta(QStringLiteral("slotLabel"), clean);
    emit slotLabelChanged();
}

void QmlDevice::setAutoName(const QString &name)
{
    // The phone's name never overrides an operator name, and an empty reported name keeps the
    // current one.
    if (m_customName || name.isEmpty() || name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void QmlDevice::setConnectType(int type)
{
    if (m_connectType == type)
        return;
    m_connectType = type;
    emit connectTypeChanged();
}

void QmlDevice::setDeviceState(int state)
{
    if (m_deviceState == state)
        return;
    m_deviceState = state;
    emit deviceStateChanged();
}

void QmlDevice::setHostControl(bool on)
{
    if (m_hostControl == on)
        return;
    m_hostControl = on;
    emit hostControlChanged();
    // Clearing only resets the host when this serial is the current one, so switching off a
    // non-host phone leaves another phone's host role alone.
    if (MirrorManager *mirror = backend::mirrorManager()) {
        if (on)
            mirror->setHost(m_serial);
        else if (mirror->isHost(m_serial))
            mirror->setHost(QString());
    }
}

void QmlDevice::setShared(bool on)
{
    if (m_shared == on)
        return;
    m_shared = on;
    emit sharedChanged();
}

void QmlDevice::setSingleWindow(bool on)
{
    if (m_singleWindow == on)
        return;
    m_singleWindow = on;
    emit singleWindowChanged();
    // The stream follows the flag after the signal has gone out; with no mirror manager only the
    // flag changes.
    if (MirrorManager *mirror = backend::mirrorManager()) {
        if (on)
            mirror->startSingleStream(m_serial);
        else
            mirror->stopSingleStream(m_serial);
    }
}

void QmlDevice::setSelect(bool on)
{
    if (m_select == on)
        return;
    m_select = on;
    emit selectChanged();
}

void QmlDevice::setGroupId(int id)
{
    if (m_groupId == id)
        return;
    m_groupId = id;
    storeMeta(QStringLiteral("groupId"), id);
    emit groupIdChanged();
}

void QmlDevice::setCaptureOrientationLock(int lock)
{
    if (m_captureOrientationLock == lock)
        return;
    m_captureOrientationLock = lock;
    storeMeta(QStringLiteral("captureOrientationLock"), lock);
    // Lock and orientation share one notify signal, so listeners re-read both.
    emit captureOrientationChanged();
}

void QmlDevice::setCaptureOrientation(int orientation)
{
    if (m_captureOrientation == orientation)
        return;
    m_captureOrientation = orientation;
    storeMeta(QStringLiteral("captureOrientation"), orientation);
    emit captureOrientationChanged();
}

void QmlDevice::setMirrorFailure(int failures, int kind)
{
    // Both values are compared, so a new kind with the same count still notifies.
    if (m_mirrorFailures == failures && m_mirrorFailureKind == kind)
        return;
    m_mirrorFailures = failures;
    m_mirrorFailureKind = kind;
    emit mirrorFailureChanged();
}

void QmlDevice::setIpAddress(const QString &address)
{
    if (m_ipAddress == address)
        return;
    m_ipAddress = address;
    emit ipAddressChanged();
}
