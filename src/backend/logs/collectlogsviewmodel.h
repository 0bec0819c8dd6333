// The collect-logs window's side of a log collection: starts the job for the
// chosen phones, keeps the run's folder, and shows the job's rows and progress
// (each phone's outcome in its own words). User-interface thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace operations {
class Job;
}

namespace logs {

class CollectLogsViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY jobChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QObject *results READ results NOTIFY jobChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY jobChanged)
    Q_PROPERTY(QString error READ error NOTIFY jobChanged)
    Q_PROPERTY(int phoneCount READ phoneCount NOTIFY jobChanged)

public:
    explicit CollectLogsViewModel(QObject *parent = nullptr);

    bool running() const;
    double progress() const;
    QObject *results() const;
    QString folder() const { return m_folder; }
    QString error() const { return m_error; }
    int phoneCount() const;

    // A new run on `serials` (the bug report as the setting says); false when
    // none could start (no phone, or no folder), with `error` saying why.
    Q_INVOKABLE bool collect(const QStringList &serials);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE bool openFolder() const;
    operations::Job *job() const;

signals:
    void jobChanged();
    void progressChanged();
    void finished(int succeeded, int failed);

private:
    QPointer<operations::Job> m_job;
    QString m_folder;
    QString m_error;
};

} // namespace logs
