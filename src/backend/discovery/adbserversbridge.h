// The settings window's view of the adb server list: the local server first
// (fixed), then the servers of other machines, each with its reachability and
// phone count; adding, editing and removing store the list and rescan.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class DeviceListModel;
class DeviceManager;

class AdbServersBridge : public QObject
{
    Q_OBJECT
    // Rows of {key, host, port, local, reachability (-1 unknown, 0 no, 1 yes), phones}.
    Q_PROPERTY(QVariantList servers READ servers NOTIFY serversChanged)

public:
    AdbServersBridge(DeviceManager *manager, DeviceListModel *model, QObject *parent = nullptr);

    QVariantList servers() const;

    // Each returns an empty text on success, otherwise why nothing changed.
    Q_INVOKABLE QString addServer(const QString &host, const QString &port);
    // `row` counts the local server as row 0, which cannot be edited or removed.
    Q_INVOKABLE QString editServer(int row, const QString &host, const QString &port);
    Q_INVOKABLE QString removeServer(int row);

signals:
    void serversChanged();

private:
    QString checked(const QString &host, const QString &port, int skipRow, QString *key) const;
    void apply(const QStringList &keys);

    QPointer<DeviceManager> m_manager;
    QPointer<DeviceListModel> m_model;
};
