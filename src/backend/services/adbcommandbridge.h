// The command service of the documents and of older callers: tagged adb
// commands on many phones with each phone's result under the caller's tag.
// A thin layer over the operations core: every call is a job, run in this
// instance's lane of phones (each phone's commands in order across every
// caller, "Phones worked on at once" phones at a time; at 1 one adb process
// at a time, first come first served) or in the parallel lane, and the job's
// steps come back as the tagged signals. New callers hold the job that
// startJob returns.
#pragma once

#include "operations/step.h"

#include <QByteArray>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace operations {
class Job;
class Lane;
class Operations;
} // namespace operations

class DeviceManager;

class AdbCommandBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultSyncTimeoutMs = 8000;
    static constexpr int kStartTimeoutMs = 3000;
    static constexpr int kKillWaitMs = 1000;
    static constexpr int kResolveTimeoutMs = 5000;

    // `operations` runs the jobs (a private one when null); `lane` names this
    // instance's serial lane there (one of its own when empty). `manager` is
    // kept for callers that give one; the adb is the process-wide lookup.
    explicit AdbCommandBridge(DeviceManager *manager = nullptr, QObject *parent = nullptr,
                              operations::Operations *operations = nullptr, const QString &lane = QString());
    ~AdbCommandBridge() override;

    // Blocking: waits up to 3 s for the start, then up to `timeoutMs`; a
    // command that outlives it is killed and its partial output returned.
    // Empty on a start failure. Not for the user-interface thread: a slow
    // phone would hold every picture and every group touch.
    QString runSync(const QString &serial, const QStringList &args, int timeoutMs = kDefaultSyncTimeoutMs);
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
    operations::Operations *operations() const { return m_operations; }

    // A job over `units` in this instance's serial lane (or the parallel
    // lane), not started yet: the caller connects to it, then calls its
    // start(). Its steps also come back as the signals below under `tag` (or
    // a step's own tag). The job belongs to the operations core.
    operations::Job *createJob(const QString &kind, const QString &tag, const QVector<operations::Unit> &units,
                               bool parallel = false);
    // createJob, started.
    operations::Job *startJob(const QString &kind, const QString &tag, const QVector<operations::Unit> &units,
                              bool parallel = false);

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
    // A unit counts as outstanding under one tag of one mode at a time.
    struct Counted
    {
        QString key;
        bool push = false;
    };
    static QStringList withSerial(const QString &serial, const QStringList &args);
    QString keyOf(operations::Job *job, const operations::Step &step) const;
    static QString tagOf(operations::Job *job, const operations::Step &step);
    void count(operations::Job *job, int unit, const operations::Step &step);
    void uncount(operations::Job *job, int unit, bool report);
    void onStep(operations::Job *job, int unit, const operations::Step &step, const QString &output, bool success);
    QList<operations::Job *> jobsOf(const QString &tag) const;

    operations::Operations *m_operations;
    operations::Lane *m_lane;
    QHash<QString, int> m_pending; // outstanding units by mode and tag
    QHash<operations::Job *, QHash<int, Counted>> m_counted;
    QList<QPointer<operations::Job>> m_jobs;
    bool m_inCancel = false;
};
