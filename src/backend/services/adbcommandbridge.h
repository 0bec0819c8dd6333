// Runs adb commands on many phones and reports back per phone under a caller's
// tag: a serial queue (one adb process at a time, FIFO across callers), a
// parallel mode, app launches, file pushes with progress, cancellation.
#pragma once

#include "childprocess.h"

#include <QByteArray>
#include <QHash>
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceManager;

class AdbCommandBridge : public QObject
{
    Q_OBJECT

public:
    // One command of the serial queue.
    struct Task
    {
        QString tag;
        QString serial;   // empty: no "-s"
        QStringList args; // not used by pushes
        bool isPush = false;
        QString localPath;
        QString remoteDir;  // ends in "/"
        QString remoteName; // empty: the local file name
        int index = 0;      // 1-based position in the caller's batch (pushes: in the file list)
        int total = 0;
    };

    struct ParallelTask
    {
        QString tag;
        QString serial;
        QStringList args;
        int index = 0;
        int total = 0;
    };

    static constexpr int kDefaultSyncTimeoutMs = 8000;
    static constexpr int kStartTimeoutMs = 3000;
    static constexpr int kKillWaitMs = 1000;
    static constexpr int kResolveTimeoutMs = 5000;

    // `manager` gives the adb path; without one the adb beside the program
    // (or on the search path) is used.
    explicit AdbCommandBridge(DeviceManager *manager = nullptr, QObject *parent = nullptr);
    ~AdbCommandBridge() override;

    // Blocking: waits up to 3 s for the start, then up to `timeoutMs`; a
    // command that outlives it is killed and its partial output returned.
    // Empty on a start failure. Not for the user-interface thread: a slow
    // phone would hold every picture and every group touch.
    Q_INVOKABLE QString runSync(const QString &serial, const QStringList &args, int timeoutMs = kDefaultSyncTimeoutMs);
    // Standard output as raw bytes (for binary output such as screencap).
    QByteArray runSyncBytes(const QString &serial, const QStringList &args, int timeoutMs);

    // One command in a process of its own, beside the queues; never waits.
    // `done` gets standard output, standard error and whether the command
    // ended with status 0 within `timeoutMs` (after that it is killed and
    // reports what it printed so far). Not called once `context` is gone.
    using DetachedDone = std::function<void(const QByteArray &out, const QByteArray &err, bool success)>;
    void runDetached(const QString &serial, const QStringList &args, int timeoutMs, QObject *context,
                     DetachedDone done);
    // runDetached for documents: `callback(output, success)`, the output
    // trimmed as runSync gives it; nothing is called once `context` is gone.
    Q_INVOKABLE void runWithCallback(const QString &serial, const QStringList &args, int timeoutMs, QObject *context,
                                     const QJSValue &callback);

    Q_INVOKABLE void runAsync(const QString &tag, const QStringList &serials, const QStringList &args);
    Q_INVOKABLE void runAsyncParallel(const QString &tag, const QStringList &serials, const QStringList &args);
    // Resolves each pair's launch activity (all pairs at once, each in its
    // own process), then starts that pair; monkey when none resolves.
    Q_INVOKABLE void launchAppsParallel(const QString &tag, const QStringList &serials, const QStringList &packages);
    Q_INVOKABLE void pushFiles(const QString &tag, const QStringList &serials, const QStringList &fileUrls,
                               const QString &remoteDir = QString(), bool randomName = false);
    // Drops the queued commands of `tag` and kills its parallel ones; a
    // running serial command of the tag still reports.
    Q_INVOKABLE void cancel(const QString &tag);
    // cancel(), and the running serial command of `tag` is killed as well.
    Q_INVOKABLE void cancelAll(const QString &tag);

    // "package/activity" from `cmd package resolve-activity --brief`, or
    // empty (blocking).
    QString resolveLaunchComponent(const QString &serial, const QString &package);
    // The component in the answer of `resolve-activity --brief`, or empty.
    static QString launchComponentFrom(const QString &answer, const QString &package);
    QString adbPath() const;

    static bool isMediaFileName(const QString &fileName);
    // The text of `adb push` run on a terminal without its progress lines,
    // carriage returns and cursor codes.
    static QString pushOutputText(const QString &terminalText);

signals:
    void commandResult(const QString &tag, const QString &serial, const QString &output, bool success);
    void commandBatchFinished(const QString &tag);
    void pushProgress(const QString &tag, const QString &serial, int done, int total);
    void pushFinished(const QString &tag);
    // While a push copies: adb's own progress report, percent of that file.
    // adb reports it only to a terminal; where none can be given (Windows)
    // the push reports only its end.
    void pushFileProgress(const QString &tag, const QString &serial, int index, int total, int percent);
    // One push ended, before its pushProgress: adb's text without its
    // progress lines (the phone's refusal, a device gone) and whether the
    // file arrived.
    void pushResult(const QString &tag, const QString &serial, int index, int total, const QString &output,
                    bool success);

private:
    static QStringList withSerial(const QString &serial, const QStringList &args);
    static QStringList taskArguments(const Task &task);
    void pump();
    void schedulePump();
    void onSerialOutput();
    void takeSerialOutput();
    void onSerialFinished(int exitCode, QProcess::ExitStatus status);
    void onSerialError(QProcess::ProcessError error);
    void finishCurrent(bool success);
    void enqueueParallel(const QString &tag, const QString &serial, const QStringList &args, int index, int total);
    void finishParallel(platform::ChildProcess *process, bool success);
    void launchResolved(const QString &tag, const QString &serial, const QString &package, const QString &component,
                        int index, int total);

    DeviceManager *m_manager;
    platform::ChildProcess *m_process;
    QQueue<Task> m_queue;
    bool m_busy = false;
    bool m_pumpScheduled = false;
    Task m_current;
    QString m_output;
    QByteArray m_pushBytes; // a running push's standard output so far (undecoded)
    int m_pushScanned = 0;  // of m_pushBytes, searched for progress reports
    int m_pushPercent = -1;
    QMap<QString, int> m_pending;
    QHash<platform::ChildProcess *, ParallelTask> m_running;
    QMap<QString, int> m_parallelPending;
    // App launches of a tag still resolving their activity; a cancel moves
    // the tag's epoch on, so their answers are dropped.
    QMap<QString, int> m_resolving;
    QMap<QString, int> m_tagEpoch;
};
