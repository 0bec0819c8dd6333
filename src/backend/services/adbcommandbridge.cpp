/*
 * Runs adb for the interface and the backend: single commands synchronously or detached with a
 * callback, and batches over many phones as jobs of the operations core. Serial batches queue on
 * this object's own lane and parallel ones on the core's parallel lane. When a job asks for a
 * step, count() charges the unit to a pending counter keyed by lane and tag; uncount() releases it
 * when the step or unit ends, and the counter reaching zero fires the batch's end signal. cancel()
 * silences those reports while it drops work, then reports the ends itself.
 */
#include "services/adbcommandbridge.h"

#include "adbprocesstarget.h"
#include "configtable.h"
#include "childprocess.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operations/lane.h"
#include "operations/operations.h"
#include "operations/pushinstall.h"
#include "operations/steprunner.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <memory>

using operations::Job;
using operations::Step;
using operations::Unit;

namespace {

const QString kPushFileTag = QStringLiteral("push-file");

QString joined(const QStringList &args)
{
    return args.join(QLatin1Char(' '));
}

// No serial: a command that names its own endpoint, such as "connect". In
// the lane of phones it runs alone, in its place in the order asked, as it
// always did: a connect changes adb's list of phones under the commands
// around it (the scan window's connects, the adb server address).
QVector<Unit> commandUnits(const QStringList &serials, const QStringList &args)
{
    // An empty serial list becomes one unit with an empty serial, so the command still runs once.
    return operations::commandUnits(serials.isEmpty() ? QStringList{QString()} : serials, args);
}

} // namespace

AdbCommandBridge::AdbCommandBridge(DeviceManager *, QObject *parent, operations::Operations *operations,
                                   const QString &lane)
    : QObject(parent)
    , m_operations(operations ? operations : new operations::Operations(nullptr, this))
    , m_lane(m_operations->serialLane(lane.isEmpty() ? QString::number(quintptr(this), 16) : lane))
{
}

AdbCommandBridge::~AdbCommandBridge()
{
    // Jobs of a shared core go on for their other listeners; this object
    // hears nothing more of them.
    for (const QPointer<Job> &job : qAsConst(m_jobs)) {
        // A job already destroyed is null through QPointer and is skipped.
        if (job)
            disconnect(job, nullptr, this, nullptr);
    }
}

QString AdbCommandBridge::adbPath() const
{
    return operations::Operations::adbPath();
}

QStringList AdbCommandBridge::withSerial(const QString &serial, const QStringList &args)
{
    // A phone of another adb server is reached through that server.
    QStringList all = qsc::adbtarget::argsFor(serial);
    all << args;
    return all;
}

QString AdbCommandBridge::runSync(const QString &serial, const QStringList &args, int timeoutMs)
{
    // Blocks the calling thread until adb ends or the time-out passes.
    const QStringList all = withSerial(serial, args);
    platform::ChildProcess process;
    process.start(adbPath(), all);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        qWarning().noquote() << "[adbcmd] sync start failed:" << joined(all);
        return QString();
    }
    // A command that overruns is killed and waited on briefly; what it printed before is still
    // returned.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
    }
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Error text is appended to the output, so callers read adb's messages in the same string;
    // only a failed start gives an empty string.
    if (!err.isEmpty())
        text += err;
    return text.trimmed();
}

QByteArray AdbCommandBridge::runSyncBytes(const QString &serial, const QStringList &args, int timeoutMs)
{
    const QStringList all = withSerial(serial, args);
    platform::ChildProcess process;
    process.start(adbPath(), all);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        qWarning().noquote() << "[adbcmd] sync bytes start failed:" << joined(all);
        return QByteArray();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
    }
    // Only standard output is returned, untrimmed and unconverted; error text is dropped.
    return process.readAllStandardOutput();
}

void AdbCommandBridge::runDetached(const QString &serial, const QStringList &args, int timeoutMs, QObject *context,
                                   DetachedDone done)
{
    auto *process = new platform::ChildProcess(this);
    auto *limit = new QTimer(process);
    limit->setSingleShot(true);
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // The flag is shared by the finish, failed-start and time-out handlers, so whichever comes
    // first reports and the rest do nothing; after a time-out, the kill's finish notice only
    // deletes the process.
    auto reported = std::make_shared<bool>(false);
    auto report = [process, limit, guard, guarded, reported, done](bool success) {
        if (*reported)
            return;
        *reported = true;
        limit->stop();
        const QByteArray out = process->readAllStandardOutput();
        const QByteArray err = process->readAllStandardError();
        // A caller that gave a context is told only while that context lives; with no context the
        // callback always runs.
        if (done && (!guarded || guard))
            done(out, err, success);
    };
    connect(process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            [process, report](int exitCode, QProcess::ExitStatus status) {
                report(status == QProcess::NormalExit && exitCode == 0);
                // Deleted later, not now, because the process is still emitting finished when this
                // runs.
                process->deleteLater();
            });
    // A crash is followed by its finish notice; a failed start by nothing.
    connect(process, &platform::ChildProcess::errorOccurred, this, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report(false);
        process->deleteLater();
    });
    const QStringList all = withSerial(serial, args);
    connect(limit, &QTimer::timeout, this, [process, report, all, timeoutMs] {
        qInfo().noquote() << "[adbcmd] no answer in" << timeoutMs << "ms, stopped:" << joined(all);
        // Reported now; the process object goes with the child's end notice.
        report(false);
        process->kill();
    });
    // A negative time-out becomes zero, so the limit fires on the next turn of the event loop.
    limit->start(qMax(0, timeoutMs));
    process->start(adbPath(), all);
}

void AdbCommandBridge::runWithCallback(const QString &serial, const QStringList &args, int timeoutMs, QObject *context,
                                       const QJSValue &callback)
{
    if (!callback.isCallable()) {
        qWarning().noquote() << "[adbcmd] runWithCallback without a function:" << joined(withSerial(serial, args));
        return;
    }
    // Without a context the bridge itself is the guard; the script function is copied into the
    // handler so it lives until the command reports.
    runDetached(serial, args, timeoutMs, context ? context : this,
                [callback = QJSValue(callback)](const QByteArray &out, const QByteArray &err, bool success) mutable {
                    const QString text = (QString::fromUtf8(out) + QString::fromUtf8(err)).trimmed();
                    // The function gets the output and error text joined and trimmed, and true
                    // only for a normal exit with code zero.
                    const QJSValue result = callback.call({QJSValue(text), QJSValue(success)});
                    if (result.isError())
                        qWarning().noquote() << "[adbcmd] callback failed:" << result.toString();
                });
}

QString AdbCommandBridge::launchComponentFrom(const QString &answer, const QString &package)
{
    const QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString prefix = package + QLatin1Char('/');
    // Lines are scanned from the last one back, and the first that starts with "package/" and has
    // no space is taken; for package a.b, an answer whose last line is "a.b/.Main" gives
    // "a.b/.Main", and an answer with only message lines gives an empty string.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.startsWith(prefix) && !line.contains(QLatin1Char(' ')))
            return line;
    }
    return QString();
}

namespace {
QStringList resolveArguments(const QString &package)
{
    return {QStringLiteral("shell"),   QStringLiteral("cmd"),
            QStringLiteral("package"), QStringLiteral("resolve-activity"),
            QStringLiteral("--brief"), package};
}
} // namespace

QString AdbCommandBridge::resolveLaunchComponent(const QString &serial, const QString &package)
{
    return launchComponentFrom(runSync(serial, resolveArguments(package), kResolveTimeoutMs), package);
}

void AdbCommandBridge::launchAppsParallel(const QString &tag, const QStringList &serials, const QStringList &packages)
{
    // An empty batch reports its end at once, so a caller waiting on the tag is not left waiting.
    if (serials.isEmpty() || packages.isEmpty()) {
        emit commandBatchFinished(tag);
        return;
    }
    // Each pair resolves its launch activity in a process of its own, then
    // starts through it (monkey when none resolves), all pairs at once.
    QVector<Unit> units;
    const int total = serials.size() * packages.size();
    for (const QString &serial : serials) {
        for (const QString &package : packages) {
            Unit unit;
            unit.serial = serial;
            // Units are numbered from one, phone by phone; with 2 phones and 3 packages the total
            // is 6 and the second phone's first package is unit 4.
            unit.index = units.size() + 1;
            unit.total = total;
            Step resolve;
            resolve.args = resolveArguments(package);
            resolve.reported = false;
            resolve.timeoutMs = kResolveTimeoutMs;
            // The resolve answer chooses the next step: am start on the resolved component, or
            // monkey on the package's launcher category when nothing matched; the success flag is
            // ignored, so a failed resolve also falls back to monkey.
            resolve.then = [package](const QString &answer, bool) {
                const QString component = launchComponentFrom(answer, package);
                Step launch;
                launch.args = component.isEmpty()
                                  ? QStringList{QStringLiteral("shell"), QStringLiteral("monkey"), QStringLiteral("-p"),
                                                package, QStringLiteral("-c"),
                                                QStringLiteral("android.intent.category.LAUNCHER"), QStringLiteral("1")}
                                  : QStringList{QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("start"),
                                                QStringLiteral("-n"), component};
                return launch;
            };
            unit.steps << resolve;
            units << unit;
        }
    }
    startJob(QStringLiteral("launch"), tag, units, true);
}

bool AdbCommandBridge::isMediaFileName(const QString &fileName)
{
    return operations::isMediaFileName(fileName);
}

QString AdbCommandBridge::pushOutputText(const QString &terminalText)
{
    return operations::StepRunner::pushOutputText(terminalText);
}

void AdbCommandBridge::runAsync(const QString &tag, const QStringList &serials, const QStringList &args)
{
    if (args.isEmpty()) {
        emit commandBatchFinished(tag);
        return;
    }
    startJob(QStringLiteral("command"), tag, commandUnits(serials, args), false);
}

void AdbCommandBridge::runAsyncParallel(const QString &tag, const QStringList &serials, const QStringList &args)
{
    if (args.isEmpty()) {
        emit commandBatchFinished(tag);
        return;
    }
    startJob(QStringLiteral("command"), tag, commandUnits(serials, args), true);
}

void AdbCommandBridge::pushFiles(const QString &tag, const QStringList &serials, const QStringList &fileUrls,
                                 const QString &remoteDir, bool randomName)
{
    // The push-file tag takes its random-name choice from the settings, whatever the caller
    // passed.
    if (tag == kPushFileTag)
        randomName = config::value<bool>(config::Key::PushRandomMediaFileName);
    if (serials.isEmpty() || fileUrls.isEmpty()) {
        emit pushFinished(tag);
        return;
    }
    operations::PushPlan plan;
    plan.files = fileUrls;
    plan.folder = remoteDir.isEmpty() ? QString::fromLatin1(config::kDefaultPushFolder) : remoteDir;
    plan.randomMediaNames = randomName;
    startJob(QStringLiteral("push"), tag, operations::pushUnits(serials, plan), false);
}

Job *AdbCommandBridge::startJob(const QString &kind, const QString &tag, const QVector<Unit> &units, bool parallel)
{
    Job *job = createJob(kind, tag, units, parallel);
    job->start();
    return job;
}

Job *AdbCommandBridge::createJob(const QString &kind, const QString &tag, const QVector<Unit> &units, bool parallel)
{
    // Parallel jobs share the core's parallel lane and serial ones queue on this bridge's lane;
    // keyOf() tells the two apart by that lane.
    Job *job = m_operations->create(kind, units, parallel ? m_operations->parallelLane() : m_lane, tag);
    m_jobs << job;
    connect(job, &Job::stepRequested, this, [this, job](int unit, const Step &step) { count(job, unit, step); });
    connect(job, &Job::stepProgress, this, [this, job](int unit, const Step &step, int percent) {
        const Unit &u = job->unit(unit);
        if (step.push)
            emit pushFileProgress(tagOf(job, step), u.serial, u.index, u.total, percent);
    });
    connect(job, &Job::stepFinished, this,
            [this, job](int unit, const Step &step, const QString &output, bool success) {
                onStep(job, unit, step, output, success);
            });
    // A unit dropped during cancel() is released without a report, since cancel() reports the
    // batch ends itself.
    connect(job, &Job::unitDropped, this, [this, job](int unit) { uncount(job, unit, !m_inCancel); });
    connect(job, &Job::unitFinished, this, [this, job](int unit) { uncount(job, unit, true); });
    connect(job, &Job::finished, this, [this, job] {
        m_counted.remove(job);
        m_jobs.removeAll(job);
    });
    return job;
}

QString AdbCommandBridge::tagOf(Job *job, const Step &step)
{
    return step.tag.isEmpty() ? job->tag() : step.tag;
}

QString AdbCommandBridge::keyOf(Job *job, const Step &step) const
{
    // Serial and parallel commands of one tag end their batches apart.
    return (job->lane() == m_lane ? QStringLiteral("s\n") : QStringLiteral("p\n")) + tagOf(job, step);
}

void AdbCommandBridge::count(Job *job, int unit, const Step &step)
{
    // A repeated request under the key the unit already holds adds nothing, so a unit adds at most
    // one count to a key.
    Counted &counted = m_counted[job][unit];
    const QString key = keyOf(job, step);
    if (counted.key == key)
        return;
    counted.key = key;
    counted.push = step.push;
    ++m_pending[key];
}

void AdbCommandBridge::uncount(Job *job, int unit, bool report)
{
    auto units = m_counted.find(job);
    if (units == m_counted.end())
        return;
    const auto it = units->find(unit);
    if (it == units->end())
        return;
    // Copied before erasing, because the iterator's value is gone after the erase.
    const Counted counted = it.value();
    units->erase(it);
    auto pending = m_pending.find(counted.key);
    // Nothing is reported while other units under the same lane and tag are still pending; three
    // phones on one parallel tag end their batch only when the third is released.
    if (pending == m_pending.end() || --pending.value() > 0)
        return;
    m_pending.erase(pending);
    if (!report)
        return;
    const QString tag = counted.key.mid(2);
    // The push flag of the last unit released chooses which end signal fires.
    if (counted.push)
        emit pushFinished(tag);
    else
        emit commandBatchFinished(tag);
}

void AdbCommandBridge::onStep(Job *job, int unit, const Step &step, const QString &output, bool success)
{
    const Unit &u = job->unit(unit);
    const QString tag = tagOf(job, step);
    if (step.push) {
        // A push step gives its result and then the count of units done, both with the unit's
        // number and total.
        emit pushResult(tag, u.serial, u.index, u.total, output, success);
        emit pushProgress(tag, u.serial, u.index, u.total);
    } else {
        emit commandResult(tag, u.serial, output, success);
    }
    // The unit's next step, if any, counts again when it is asked for.
    uncount(job, unit, true);
}

QList<Job *> AdbCommandBridge::jobsOf(const QString &tag) const
{
    QList<Job *> jobs;
    for (const QPointer<Job> &job : m_jobs) {
        if (job && job->running() && job->tag() == tag)
            jobs << job;
    }
    return jobs;
}

void AdbCommandBridge::cancel(const QString &tag)
{
    const QString serialKey = QStringLiteral("s\n") + tag;
    const QString parallelKey = QStringLiteral("p\n") + tag;
    // Nothing pending under either lane means nothing to cancel and no end signals.
    if (m_pending.value(serialKey) <= 0 && m_pending.value(parallelKey) <= 0)
        return;
    // Noted before dropping, because the dropped units erase their counters while m_inCancel is
    // set.
    const bool hadSerial = m_pending.contains(serialKey);
    const bool hadParallel = m_pending.contains(parallelKey);
    // The batch ends are reported below, once, as they always were.
    m_inCancel = true;
    int stopped = 0;
    for (Job *job : jobsOf(tag)) {
        if (job->lane() == m_lane) {
            // The running serial command of the tag still reports.
            job->dropWaiting();
        } else {
            // Launches still resolving their activity end here too.
            stopped += job->dropWaiting().size();
            stopped += job->stopRunning(false).size();
        }
    }
    m_inCancel = false;
    // The parallel end fires only if this call stopped something and every parallel unit of the
    // tag was released.
    if (hadParallel && stopped > 0 && !m_pending.contains(parallelKey))
        emit commandBatchFinished(tag);
    // Only a tag that had serial commands has a serial batch to end.
    if (hadSerial && m_pending.value(serialKey) <= 0) {
        m_pending.remove(serialKey);
        // Both end signals fire, because the dropped units' counters, which held the push flag,
        // are already gone.
        emit commandBatchFinished(tag);
        emit pushFinished(tag);
    }
}

void AdbCommandBridge::cancelAll(const QString &tag)
{
    cancel(tag);
    // After cancel() has dropped the waiting work, the serial command still running is stopped
    // too; parallel jobs were already stopped by cancel().
    for (Job *job : jobsOf(tag)) {
        if (job->lane() != m_lane)
            continue;
        qInfo().noquote() << "[adbcmd] cancelAll kill running tag=" << tag << "kind=" << job->kind();
        // Reported as failed here and now, without waiting for the child;
        // the lane starts its next command once the child is gone.
        job->stopRunning(true);
    }
}
