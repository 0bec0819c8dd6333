// The quick actions on many phones (screen, power, wireless adb, airplane
// mode, shutdown, reboot) in display order, and the adb commands behind them.
// Each action on many phones is a job; its per-phone outcome is reported when
// the job has ended.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

class AdbCommandBridge;
class DeviceManager;

class VarelActions : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QObject *model READ model CONSTANT)

public:
    enum VarelActionId {
        QAI_SCREEN_ON = 1,
        QAI_SCREEN_OFF = 2,
        QAI_POWER_ON = 3,
        QAI_POWER_OFF = 4,
        QAI_SCREENSHOT = 5,
        QAI_SHUTDOWN = 6,
        QAI_REBOOT = 7,
        QAI_OPEN_WIRELESS_ADB = 8,
        QAI_CLOSE_WIRELESS_ADB = 9,
        QAI_OPEN_AIRPLANE_MODE = 10,
        QAI_CLOSE_AIRPLANE_MODE = 11,
    };
    Q_ENUM(VarelActionId)
    enum Roles { ActionIdRole = Qt::UserRole + 1, ActionNameRole };

    static inline const QString kTag = QStringLiteral("varel-action");

    // The registry's form: the process-wide command service and scanner.
    explicit VarelActions(QObject *parent = nullptr);
    // Either may be null: the actions needing it then do nothing.
    VarelActions(AdbCommandBridge *commands, DeviceManager *scanner, QObject *parent = nullptr);

    QObject *model() { return this; }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The adb arguments of an action run through the command service; empty for the others.
    static QStringList adbArguments(int actionId);
    // The untranslated label (translated in the "VarelActions" context).
    static QString actionLabel(int actionId);
    static QList<int> displayOrder();

    Q_INVOKABLE QString actionName(int actionId) const;
    Q_INVOKABLE void performAction(int actionId, const QStringList &serials);

signals:
    void screenshotRequested(const QStringList &serials);
    // The job of an adb-run action ended; phones that never answered count as skipped.
    void actionFinished(const QString &actionName, int successCount, int skippedCount, int failedCount);

private:
    QPointer<AdbCommandBridge> m_commands;
    QPointer<DeviceManager> m_scanner;
};
