// The "Send file" and "Install apk" windows' side: runs the push (and, for
// APKs, install) job of the operations core on the target phones and keeps
// each phone's outcome, in the phone's own words, across runs, so that the
// failed phones can be run again alone. User-interface thread only; nothing
// here waits on a phone.
#pragma once

#include "batch/batchresultmodel.h"
#include "operations/job.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>

class AdbCommandBridge;
class DeviceListModel;
namespace operations {
class Job;
}

class PushFileViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool installApk READ installApk WRITE setInstallApk NOTIFY installApkChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    // 0 … 1 over every push (and install) of the job, moving within a push.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QObject *results READ results CONSTANT)
    // The setting "Phones worked on at once" (1 … 64), stored at once: a
    // start right after a change runs with it.
    Q_PROPERTY(int phonesAtOnce READ phonesAtOnce WRITE setPhonesAtOnce NOTIFY phonesAtOnceChanged)

public:
    // The documents' form: the command service of the documents and the shared device list.
    explicit PushFileViewModel(QObject *parent = nullptr);
    PushFileViewModel(AdbCommandBridge *commands, DeviceListModel *devices, QObject *parent = nullptr);

    bool installApk() const { return m_installApk; }
    void setInstallApk(bool on);
    bool running() const { return m_running; }
    double progress() const { return m_progress; }
    QObject *results() const { return m_results; }
    BatchResultModel *resultModel() const { return m_results; }
    int phonesAtOnce() const;
    void setPhonesAtOnce(int phones);

    // The phones shown before a job starts; ignored while one runs.
    Q_INVOKABLE void setTargets(const QStringList &serials);
    // A running job of this window is stopped first.
    Q_INVOKABLE void startPushFiles(const QStringList &serials, const QStringList &fileUrls);
    Q_INVOKABLE void stopPushFiles();
    // The last job's files again, on the phones that failed, the others keep their results.
    Q_INVOKABLE void retryFailed();

    // The file name a URL's file has on the phone: its last segment, URL-decoded.
    static QString remoteFileName(const QString &fileUrl);
    // `text` as one word of the phone's shell.
    static QString shellQuoted(const QString &text);
    // The running job, or null.
    operations::Job *job() const { return m_job; }

signals:
    void installApkChanged();
    void runningChanged();
    void progressChanged();
    // Also when the setting may have changed elsewhere (the window is shown again).
    void phonesAtOnceChanged();
    // Progress in percent; isFinal when the job has ended (not when stopped).
    void signalPushFileFinished(int progress, bool isFinal);
    // The installs ended; msg lists each failed phone with its reasons.
    void signalInstallApkFinished(bool success, const QString &msg);

private:
    QString pushTag() const;
    void run(const QStringList &serials);
    void onProgress();
    void onFinished();
    void setRunning(bool on);

    QPointer<AdbCommandBridge> m_commands;
    BatchResultModel *m_results;
    bool m_installApk = false;
    bool m_running = false;
    QStringList m_fileUrls;
    QPointer<operations::Job> m_job;
    double m_progress = 0;
    int m_percent = -1;
};
