#include "batch/pushfileviewmodel.h"

#include "bridge.h"
#include "services/adbcommandbridge.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace {

const QString kPushFileTag = QStringLiteral("push-file");
const QString kPushApkTag = QStringLiteral("push-apk");
const QString kInstallApkTag = QStringLiteral("install-apk");

// What adb said about a failed push, without its summary line: the lines
// naming the error, or everything when none does.
QString pushFailureText(const QString &output)
{
    QStringList errors;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            errors << line.trimmed();
    }
    return errors.isEmpty() ? output.trimmed() : errors.join(QLatin1Char(' '));
}

} // namespace

PushFileViewModel::PushFileViewModel(QObject *parent)
    : PushFileViewModel(qobject_cast<AdbCommandBridge *>(backend::createAdbCommandBridge(nullptr, nullptr)),
                        backend::sharedModel(), parent)
{
}

PushFileViewModel::PushFileViewModel(AdbCommandBridge *commands, DeviceListModel *devices, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_results(new BatchResultModel(devices, this))
{
    if (!commands)
        return;
    connect(commands, &AdbCommandBridge::pushFileProgress, this, &PushFileViewModel::onPushFileProgress);
    connect(commands, &AdbCommandBridge::pushResult, this, &PushFileViewModel::onPushResult);
    connect(commands, &AdbCommandBridge::commandResult, this, &PushFileViewModel::onCommandResult);
}

void PushFileViewModel::setInstallApk(bool on)
{
    if (m_installApk == on || m_running)
        return;
    m_installApk = on;
    emit installApkChanged();
}

QString PushFileViewModel::pushTag() const
{
    return m_installApk ? kPushApkTag : kPushFileTag;
}

QString PushFileViewModel::remoteFileName(const QString &fileUrl)
{
    // The command service pushes under the local file's own name.
    const QUrl url(fileUrl);
    return QFileInfo(url.isLocalFile() ? url.toLocalFile() : fileUrl).fileName();
}

QString PushFileViewModel::shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

void PushFileViewModel::setTargets(const QStringList &serials)
{
    if (!m_running)
        m_results->setPhones(serials, BatchResultModel::Idle);
}

void PushFileViewModel::startPushFiles(const QStringList &serials, const QStringList &fileUrls)
{
    stopPushFiles();
    m_fileUrls = fileUrls;
    m_results->setPhones(serials, BatchResultModel::Waiting);
    run(m_results->serials());
}

void PushFileViewModel::retryFailed()
{
    if (m_running)
        return;
    const QStringList failed = m_results->serialsIn(BatchResultModel::Failed);
    if (failed.isEmpty() || m_fileUrls.isEmpty())
        return;
    for (const QString &serial : failed) {
        m_results->clearFailures(serial);
        m_results->setState(serial, BatchResultModel::Waiting);
    }
    run(failed);
}

void PushFileViewModel::run(const QStringList &serials)
{
    m_phones.clear();
    m_unitsDone = 0;
    m_currentPush = 0;
    m_percent = -1;
    const int stepsPerFile = m_installApk ? 2 : 1;
    m_units = serials.size() * m_fileUrls.size() * stepsPerFile;
    if (m_units == 0 || !m_commands) {
        m_results->setUnfinished(BatchResultModel::Idle);
        m_progress = 1;
        emit progressChanged();
        emit signalPushFileFinished(100, true);
        return;
    }
    for (const QString &serial : serials) {
        Phone phone;
        phone.pushesLeft = m_fileUrls.size();
        phone.installsLeft = m_installApk ? m_fileUrls.size() : 0;
        m_phones.insert(serial, phone);
    }
    setRunning(true);
    updateProgress();
    qInfo().noquote() << "[push]" << pushTag() << m_fileUrls.size() << "file(s) to" << serials.size() << "phone(s)";
    m_commands->pushFiles(pushTag(), serials, m_fileUrls, QString::fromLatin1(m_installApk ? kApkDir : kFileDir));
}

void PushFileViewModel::stopPushFiles()
{
    if (!m_running)
        return;
    // Idle first: what the kills below report belongs to no job any more.
    setRunning(false);
    m_phones.clear();
    m_results->setUnfinished(BatchResultModel::Cancelled);
    if (m_commands) {
        // Only this window's own tags: the other window's job goes on. The
        // running push is killed too, so no late result reaches a next job.
        m_commands->cancelAll(pushTag());
        if (m_installApk)
            m_commands->cancelAll(kInstallApkTag);
    }
    m_progress = 0;
    m_percent = -1;
    emit progressChanged();
}

void PushFileViewModel::onPushFileProgress(const QString &tag, const QString &serial, int, int, int percent)
{
    if (!m_running || tag != pushTag() || !m_phones.contains(serial))
        return;
    m_results->setState(serial, BatchResultModel::Running);
    m_currentPush = qBound(0, percent, 100) / 100.0;
    updateProgress();
}

void PushFileViewModel::onPushResult(const QString &tag, const QString &serial, int index, int, const QString &output,
                                     bool success)
{
    if (!m_running || tag != pushTag())
        return;
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || it->pushesLeft <= 0)
        return;
    --it->pushesLeft;
    m_currentPush = 0;
    if (!success) {
        fail(serial, index, pushFailureText(output));
        if (m_installApk) {
            // Nothing to install: that step ends with the push.
            --it->installsLeft;
            unitsDone(serial, 2);
            return;
        }
    } else if (m_installApk) {
        m_results->setState(serial, BatchResultModel::Running);
        it->installs.enqueue(index);
        const QString remote = QString::fromLatin1(kApkDir) + remoteFileName(m_fileUrls.value(index - 1));
        // The package manager gets the path through the phone's shell:
        // quoted, so spaces and shell characters of a file name stay the name.
        m_commands->runAsync(kInstallApkTag, {serial},
                             {QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("install"),
                              QStringLiteral("-r"), shellQuoted(remote)});
    }
    unitsDone(serial, 1);
}

void PushFileViewModel::onCommandResult(const QString &tag, const QString &serial, const QString &output, bool success)
{
    if (!m_running || tag != kInstallApkTag)
        return;
    auto it = m_phones.find(serial);
    if (it == m_phones.end() || it->installs.isEmpty())
        return;
    // One phone's installs end in the order they were queued.
    const int index = it->installs.dequeue();
    --it->installsLeft;
    // A phone without shell exit codes reports 0 for everything; only "Success" is one.
    if (!success || !output.contains(QLatin1String("Success")))
        fail(serial, index, output.trimmed());
    unitsDone(serial, 1);
}

void PushFileViewModel::fail(const QString &serial, int index, const QString &text)
{
    const QString name = remoteFileName(m_fileUrls.value(index - 1));
    m_phones[serial].failed = true;
    m_results->addFailure(serial, text.isEmpty() ? name : name + QStringLiteral(": ") + text);
    qWarning().noquote() << "[push]" << serial << name << "failed:" << text;
}

void PushFileViewModel::unitsDone(const QString &serial, int units)
{
    m_unitsDone += units;
    const Phone phone = m_phones.value(serial);
    if (phone.pushesLeft <= 0 && phone.installsLeft <= 0)
        m_results->setState(serial, phone.failed ? BatchResultModel::Failed : BatchResultModel::Succeeded);
    updateProgress();
    if (m_unitsDone < m_units)
        return;
    setRunning(false);
    m_phones.clear();
    const int failed = m_results->failedCount();
    qInfo().noquote() << "[push]" << pushTag() << "finished," << failed << "phone(s) failed";
    emit signalPushFileFinished(100, true);
    if (m_installApk)
        emit signalInstallApkFinished(failed == 0, m_results->failureSummary());
}

void PushFileViewModel::setRunning(bool on)
{
    if (m_running == on)
        return;
    m_running = on;
    emit runningChanged();
}

void PushFileViewModel::updateProgress()
{
    if (m_units <= 0)
        return;
    const double value = qMin(1.0, (m_unitsDone + m_currentPush) / m_units);
    if (value != m_progress) {
        m_progress = value;
        emit progressChanged();
    }
    const int percent = int(std::floor(value * 100));
    if (percent != m_percent && m_unitsDone < m_units) {
        m_percent = percent;
        emit signalPushFileFinished(percent, false);
    }
}
