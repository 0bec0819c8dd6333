// Tells the user, per phone, how an install of the companion app went. The
// install is a row of commands on each phone under one tag; the serial queue
// runs them in the order they were queued, so the first result of each phone
// is its package install, the one that decides.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class AdbCommandBridge;

class EngineInstallReport : public QObject
{
    Q_OBJECT

public:
    // `commandsPerPhone`: how many results each phone of the batch gives under `tag`.
    EngineInstallReport(AdbCommandBridge *commands, const QString &tag, const QStringList &serials,
                        int commandsPerPhone, QObject *parent = nullptr);

signals:
    // Once every phone of the batch has reported; the report deletes itself afterwards.
    void finished(const QStringList &installed, const QStringList &failed);

private:
    void onResult(const QString &tag, const QString &serial, const QString &output, bool success);
    void onBatchFinished(const QString &tag);
    void finish();

    QString m_tag;
    QStringList m_waiting; // phones whose package install has not reported yet
    QStringList m_installed;
    QStringList m_failed;
    int m_remaining = 0; // results of this batch still to come
    int m_ahead = 0;     // results of earlier batches to let pass first
    bool m_done = false;
};
