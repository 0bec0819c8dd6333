#include "services/adbcommandbridge.h"

#include "adbprocesstarget.h"
#include "settingsstore.h"
#include "discovery/devicemanager.h"
#include "platform.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace {

const QString kPushFileTag = QStringLiteral("push-file");
const QString kDefaultRemoteDir = QStringLiteral("/sdcard/Download/");

QString joined(const QStringList &args)
{
    return args.join(QLatin1Char(' '));
}

} // namespace

AdbCommandBridge::AdbCommandBridge(DeviceManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_process(new platform::ChildProcess(this))
{
    connect(m_process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            &AdbCommandBridge::onSerialFinished);
    connect(m_process, &platform::ChildProcess::errorOccurred, this, &AdbCommandBridge::onSerialError);
    connect(m_process, &platform::ChildProcess::readyReadStandardOutput, this, &AdbCommandBridge::onSerialOutput);
}

AdbCommandBridge::~AdbCommandBridge()
{
    // The children go with this object: each one's destructor kills and reaps
    // its adb (a SIGKILLed child ends at once) without reporting into this
    // half-destroyed object.
    m_running.clear();
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
}

QString AdbCommandBridge::adbPath() const
{
    return DeviceManager::adbPath();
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
    const QStringList all = withSerial(serial, args);
    platform::ChildProcess process;
    process.start(adbPath(), all);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        qWarning().noquote() << "[adbcmd] sync start failed:" << joined(all);
        return QString();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(kKillWaitMs);
    }
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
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
    auto reported = std::make_shared<bool>(false);
    auto report = [process, limit, guard, guarded, reported, done](bool success) {
        if (*reported)
            return;
        *reported = true;
        limit->stop();
        const QByteArray out = process->readAllStandardOutput();
        const QByteArray err = process->readAllStandardError();
        if (done && (!guarded || guard))
            done(out, err, success);
    };
    connect(process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            [process, report](int exitCode, QProcess::ExitStatus status) {
                report(status == QProcess::NormalExit && exitCode == 0);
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
    runDetached(serial, args, timeoutMs, context ? context : this,
                [callback = QJSValue(callback)](const QByteArray &out, const QByteArray &err, bool success) mutable {
                    const QString text = (QString::fromUtf8(out) + QString::fromUtf8(err)).trimmed();
                    const QJSValue result = callback.call({QJSValue(text), QJSValue(success)});
                    if (result.isError())
                        qWarning().noquote() << "[adbcmd] callback failed:" << result.toString();
                });
}

void AdbCommandBridge::runAsync(const QString &tag, const QStringList &serials, const QStringList &args)
{
    if (args.isEmpty()) {
        emit commandBatchFinished(tag);
        return;
    }
    // No serial: a command that names its own endpoint, such as "connect".
    const QStringList targets = serials.isEmpty() ? QStringList{QString()} : serials;
    for (int i = 0; i < targets.size(); ++i) {
        Task task;
        task.tag = tag;
        task.serial = targets.at(i);
        task.args = args;
        task.index = i + 1;
        task.total = targets.size();
        m_queue.enqueue(task);
        ++m_pending[tag];
    }
    pump();
}

QStringList AdbCommandBridge::taskArguments(const Task &task)
{
    if (!task.isPush)
        return withSerial(task.serial, task.args);
    const QString name = task.remoteName.isEmpty() ? QFileInfo(task.localPath).fileName() : task.remoteName;
    return withSerial(task.serial, {QStringLiteral("push"), task.localPath, task.remoteDir + name});
}

void AdbCommandBridge::schedulePump()
{
    // Not from inside the process's own end notices: the process is started
    // again once they have all been delivered.
    if (m_pumpScheduled)
        return;
    m_pumpScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pumpScheduled = false;
            pump();
        },
        Qt::QueuedConnection);
}

void AdbCommandBridge::pump()
{
    if (m_busy || m_queue.isEmpty())
        return;
    // A crashed or killed process reports its error while it still counts as
    // running; its finish notice follows and pumps again.
    if (m_process->state() != QProcess::NotRunning)
        return;
    m_current = m_queue.dequeue();
    m_output.clear();
    m_pushBytes.clear();
    m_pushScanned = 0;
    m_pushPercent = -1;
    const QStringList args = taskArguments(m_current);
    qInfo().noquote() << "[adbcmd]" << joined(args);
    m_busy = true;
    // adb reports a push's progress only to a terminal.
    m_process->setOutputToTerminal(m_current.isPush);
    m_process->start(adbPath(), args);
}

void AdbCommandBridge::onSerialOutput()
{
    if (!m_busy || !m_current.isPush)
        return;
    m_pushBytes += m_process->readAllStandardOutput();
    // Reports look like "\r[ 42%] /sdcard/Download/name"; a report cut at the
    // end of this read is found whole in the next one.
    static const QRegularExpression report(QStringLiteral("\\[\\s*(\\d{1,3})%\\]"));
    const QString text = QString::fromLatin1(m_pushBytes.mid(m_pushScanned));
    int percent = -1;
    int end = 0;
    for (auto it = report.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        percent = m.captured(1).toInt();
        end = m.capturedEnd();
    }
    m_pushScanned += end;
    if (percent > m_pushPercent) {
        m_pushPercent = percent;
        emit pushFileProgress(m_current.tag, m_current.serial, m_current.index, m_current.total, percent);
    }
}

void AdbCommandBridge::takeSerialOutput()
{
    if (m_current.isPush) {
        m_pushBytes += m_process->readAllStandardOutput();
        m_output += pushOutputText(QString::fromUtf8(m_pushBytes));
        m_pushBytes.clear();
    } else {
        m_output += QString::fromUtf8(m_process->readAllStandardOutput());
    }
    m_output += QString::fromUtf8(m_process->readAllStandardError());
}

QString AdbCommandBridge::pushOutputText(const QString &terminalText)
{
    static const QRegularExpression cursorCode(QStringLiteral("\\x1b\\[[0-9;?]*[A-Za-z]"));
    static const QRegularExpression progressLine(QStringLiteral("^\\[\\s*\\d{1,3}%\\] "));
    static const QRegularExpression lineEnd(QStringLiteral("[\\r\\n]"));
    QString text = terminalText;
    text.remove(cursorCode);
    QStringList lines;
    for (const QString &piece : text.split(lineEnd, Qt::SkipEmptyParts)) {
        if (!progressLine.match(piece).hasMatch() && !piece.trimmed().isEmpty())
            lines << piece;
    }
    return lines.join(QLatin1Char('\n'));
}

void AdbCommandBridge::onSerialFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_busy) {
        takeSerialOutput();
        finishCurrent(status == QProcess::NormalExit && exitCode == 0);
    }
    // Also after an ignored second notice: only now may the next one start.
    schedulePump();
}

void AdbCommandBridge::onSerialError(QProcess::ProcessError error)
{
    // Time-outs of the kill wait and pipe errors do not end the process.
    if (error != QProcess::FailedToStart && error != QProcess::Crashed)
        return;
    if (!m_busy)
        return;
    // What a crashed command printed before it died is still its output.
    takeSerialOutput();
    finishCurrent(false);
}

void AdbCommandBridge::finishCurrent(bool success)
{
    if (!m_busy)
        return;
    m_busy = false;
    const Task task = m_current;
    m_current = Task();
    const QString text = m_output.trimmed();
    m_output.clear();
    if (task.isPush) {
        emit pushResult(task.tag, task.serial, task.index, task.total, text, success);
        emit pushProgress(task.tag, task.serial, task.index, task.total);
    } else {
        emit commandResult(task.tag, task.serial, text, success);
    }
    auto it = m_pending.find(task.tag);
    if (it != m_pending.end() && --it.value() <= 0) {
        m_pending.erase(it);
        if (task.isPush)
            emit pushFinished(task.tag);
        else
            emit commandBatchFinished(task.tag);
    }
    schedulePump();
}

void AdbCommandBridge::runAsyncParallel(const QString &tag, const QStringList &serials, const QStringList &args)
{
    if (args.isEmpty()) {
        emit commandBatchFinished(tag);
        return;
    }
    const QStringList targets = serials.isEmpty() ? QStringList{QString()} : serials;
    m_parallelPending[tag] += targets.size();
    for (int i = 0; i < targets.size(); ++i)
        enqueueParallel(tag, targets.at(i), args, i + 1, targets.size());
}

void AdbCommandBridge::enqueueParallel(const QString &tag, const QString &serial, const QStringList &args, int index,
                                       int total)
{
    auto *process = new platform::ChildProcess(this);
    m_running.insert(process, ParallelTask{tag, serial, args, index, total});
    connect(process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), this,
            [this, process](int exitCode, QProcess::ExitStatus status) {
                finishParallel(process, status == QProcess::NormalExit && exitCode == 0);
            });
    connect(process, &platform::ChildProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || error == QProcess::Crashed)
            finishParallel(process, false);
    });
    const QStringList all = withSerial(serial, args);
    qInfo().noquote() << "[adbcmd parallel]" << joined(all);
    process->start(adbPath(), all);
}

void AdbCommandBridge::finishParallel(platform::ChildProcess *process, bool success)
{
    auto it = m_running.find(process);
    if (it == m_running.end())
        return;
    const ParallelTask task = it.value();
    m_running.erase(it);
    QByteArray bytes = process->readAllStandardOutput();
    bytes += process->readAllStandardError();
    emit commandResult(task.tag, task.serial, QString::fromUtf8(bytes).trimmed(), success);
    auto pending = m_parallelPending.find(task.tag);
    if (pending != m_parallelPending.end() && --pending.value() <= 0) {
        m_parallelPending.erase(pending);
        emit commandBatchFinished(task.tag);
    }
    process->deleteLater();
}

QString AdbCommandBridge::launchComponentFrom(const QString &answer, const QString &package)
{
    const QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString prefix = package + QLatin1Char('/');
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
    if (serials.isEmpty() || packages.isEmpty()) {
        emit commandBatchFinished(tag);
        return;
    }
    const int total = serials.size() * packages.size();
    m_parallelPending[tag] += total;
    const int epoch = m_tagEpoch.value(tag);
    int index = 0;
    for (const QString &serial : serials) {
        for (const QString &package : packages) {
            ++m_resolving[tag];
            const int at = ++index;
            runDetached(
                serial, resolveArguments(package), kResolveTimeoutMs, this,
                [this, tag, serial, package, at, total, epoch](const QByteArray &out, const QByteArray &, bool) {
                    // Cancelled meanwhile: the cancel has counted it already.
                    if (m_tagEpoch.value(tag) != epoch)
                        return;
                    if (--m_resolving[tag] <= 0)
                        m_resolving.remove(tag);
                    launchResolved(tag, serial, package, launchComponentFrom(QString::fromUtf8(out), package), at,
                                   total);
                });
        }
    }
}

void AdbCommandBridge::launchResolved(const QString &tag, const QString &serial, const QString &package,
                                      const QString &component, int index, int total)
{
    const QStringList args =
        component.isEmpty() ? QStringList{QStringLiteral("shell"), QStringLiteral("monkey"),
                                          QStringLiteral("-p"),    package,
                                          QStringLiteral("-c"),    QStringLiteral("android.intent.category.LAUNCHER"),
                                          QStringLiteral("1")}
                            : QStringList{QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("start"),
                                          QStringLiteral("-n"), component};
    enqueueParallel(tag, serial, args, index, total);
}

bool AdbCommandBridge::isMediaFileName(const QString &fileName)
{
    static const QSet<QString> kMediaSuffixes = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),
        QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("mp4"),
        QStringLiteral("mkv"),  QStringLiteral("avi"),  QStringLiteral("mov"),  QStringLiteral("wmv"),
        QStringLiteral("flv"),  QStringLiteral("3gp"),  QStringLiteral("m4v"),  QStringLiteral("mp3"),
        QStringLiteral("wav"),  QStringLiteral("m4a"),  QStringLiteral("aac"),  QStringLiteral("ogg"),
        QStringLiteral("flac"),
    };
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && kMediaSuffixes.contains(name.mid(dot + 1).toLower());
}

void AdbCommandBridge::pushFiles(const QString &tag, const QStringList &serials, const QStringList &fileUrls,
                                 const QString &remoteDir, bool randomName)
{
    if (tag == kPushFileTag)
        randomName = varelSettings()->value(QStringLiteral("VarelConfig/pushRandomMediaFileName"), true).toBool();
    QString dir = remoteDir.isEmpty() ? kDefaultRemoteDir : remoteDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    const int total = serials.size() * fileUrls.size();
    if (total == 0) {
        emit pushFinished(tag);
        return;
    }
    m_pending[tag] += total;
    for (const QString &serial : serials) {
        for (int i = 0; i < fileUrls.size(); ++i) {
            const QString &text = fileUrls.at(i);
            const QUrl url(text);
            Task task;
            task.tag = tag;
            task.serial = serial;
            task.isPush = true;
            task.localPath = url.isLocalFile() ? url.toLocalFile() : text;
            task.remoteDir = dir;
            task.index = i + 1;
            task.total = fileUrls.size();
            if (randomName && isMediaFileName(task.localPath)) {
                const QString suffix = QFileInfo(task.localPath).suffix();
                task.remoteName = QUuid::createUuid().toString(QUuid::WithoutBraces);
                if (!suffix.isEmpty())
                    task.remoteName += QLatin1Char('.') + suffix;
                qInfo().noquote() << "[adbcmd] Rename download file name:" << task.localPath << "->" << task.remoteName;
            }
            m_queue.enqueue(task);
        }
    }
    pump();
}

void AdbCommandBridge::cancel(const QString &tag)
{
    if (m_pending.value(tag) <= 0 && m_parallelPending.value(tag) <= 0)
        return;
    const bool hadSerial = m_pending.contains(tag);

    int removed = 0;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->tag == tag) {
            it = m_queue.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    if (removed > 0)
        m_pending[tag] -= removed;

    // Launches still resolving their activity end here too.
    const int resolving = m_resolving.take(tag);
    if (resolving > 0)
        ++m_tagEpoch[tag];

    QList<platform::ChildProcess *> killed;
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it.value().tag == tag) {
            killed << it.key();
            it = m_running.erase(it);
        } else {
            ++it;
        }
    }
    for (platform::ChildProcess *process : killed) {
        // Already out of m_running, so its end notices are ignored; the
        // process object goes once the child has ended (never waited for).
        if (process->state() == QProcess::NotRunning) {
            process->deleteLater();
            continue;
        }
        connect(process, qOverload<int, QProcess::ExitStatus>(&platform::ChildProcess::finished), process,
                &QObject::deleteLater);
        process->kill();
    }
    if (!killed.isEmpty() || resolving > 0) {
        auto it = m_parallelPending.find(tag);
        if (it != m_parallelPending.end() && (it.value() -= killed.size() + resolving) <= 0) {
            m_parallelPending.erase(it);
            emit commandBatchFinished(tag);
        }
    }

    // Only a tag that had serial commands has a serial batch to end; a
    // parallel-only tag has already reported its end above.
    if (hadSerial && m_pending.value(tag) <= 0) {
        m_pending.remove(tag);
        emit commandBatchFinished(tag);
        emit pushFinished(tag);
    }
}

void AdbCommandBridge::cancelAll(const QString &tag)
{
    cancel(tag);
    if (m_busy && m_current.tag == tag) {
        qInfo().noquote() << "[adbcmd] cancelAll kill running tag=" << tag
                          << "args=" << joined(taskArguments(m_current));
        // Reported as failed here and now, without waiting for the child: a
        // later end notice would land after the caller's stop, or in the next
        // job of the same tag. The queue starts again once the child is gone.
        m_process->kill();
        takeSerialOutput();
        finishCurrent(false);
    }
}
