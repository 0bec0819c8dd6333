// Tells, per phone, how one batch of adb commands (or pushes) under a tag
// went. Each phone gives `resultsPerPhone` results under the tag; the serial
// queue runs them in the order they were queued, so a phone's first result is
// the one that decides (for an install, the package install).
#pragma once

#include <QObject>
#include <QStringList>

class AdbCommandBridge;

class BatchReport : public QObject
{
    Q_OBJECT

public:
    // Which results count: a tag's commands, or its pushes (an install pushes before its commands).
    enum Source { Commands, Pushes };
    // `successMark`: text the deciding output must hold to count as success
    // (empty: adb's exit status alone decides).
    BatchReport(AdbCommandBridge *commands, const QString &tag, const QStringList &serials, int resultsPerPhone,
                const QString &successMark = QString(), QObject *parent = nullptr, Source source = Commands);
    ~BatchReport() override;

signals:
    // Once every phone of the batch has reported; the report deletes itself afterwards.
    void finished(const QStringList &succeeded, const QStringList &failed);

private:
    void onResult(const QString &tag, const QString &serial, const QString &output, bool success);
    void onBatchFinished(const QString &tag);
    void finish();

    QString m_tag;
    QString m_key; // tag and source
    QString m_successMark;
    QStringList m_waiting; // phones whose deciding result has not come yet
    QStringList m_succeeded;
    QStringList m_failed;
    int m_remaining = 0; // results of this batch still to come
    int m_ahead = 0;     // results of earlier batches of the tag to let pass first
    bool m_done = false;
};
