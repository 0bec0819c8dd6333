/*
 * Drives one push or install job for a chosen set of phones and mirrors its progress into a
 * per-phone result model. startPushFiles resets the results to Waiting and calls run. run builds a
 * push plan from the kept file list and the install switch, asks the command bridge for a job and
 * wires its signals: step and unit signals move phones to Running or record failures,
 * phone-finished sets Succeeded or Failed, and the job's end reaches onFinished. m_job and
 * m_running are the shared state, and stopPushFiles clears both and disconnects before cancelling.
 * retryFailed reruns only the Failed phones with the same files.
 */
#include "batch/pushfileviewmodel.h"

#include "configtable.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "operations/pushinstall.h"
#include "services.h"
#include "services/adbcommandbridge.h"

#include <QDebug>

#include <cmath>

using operations::Job;

namespace {

const QString kPushFileTag = QStringLiteral("push-file");
const QString kPushApkTag = QStringLiteral("push-apk");
const QString kInstallApkTag = QStringLiteral("install-apk");

} // namespace

PushFileViewModel::PushFileViewModel(QObject *parent)
    : PushFileViewModel(backend::documentAdbCommandBridge(), backend::sharedModel(), parent)
{
}

PushFileViewModel::PushFileViewModel(AdbCommandBridge *commands, DeviceListModel *devices, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_results(new BatchResultModel(devices, this))
{
}

void PushFileViewModel::setInstallApk(bool on)
{
    // Refused while running, since onFinished reads m_installApk to pick the log tag and to decide
    // whether to emit signalInstallApkFinished.
    if (m_installApk == on || m_running)
        return;
    m_installApk = on;
    emit installApkChanged();
}

int PushFileViewModel::phonesAtOnce() const
{
    // With a command bridge, the operations core's own figure counts; without one, the stored
    // setting is read and clamped the same way.
    if (m_commands)
        return m_commands->operations()->phonesAtOnce();
    return operations::Operations::boundedPhonesAtOnce(config::value<int>(config::Key::PhonesAtOnce));
}

void PushFileViewModel::setPhonesAtOnce(int phones)
{
    // Clamping comes before the comparison, so a request that clamps to the current value writes
    // nothing and emits nothing.
    phones = operations::Operations::boundedPhonesAtOnce(phones);
    if (phones == phonesAtOnce())
        return;
    config::write(config::Key::PhonesAtOnce, phones);
    qInfo().noquote() << "[push] phones worked on at once:" << phones;
    // The setting is already written when the core's lanes are woken.
    if (m_commands)
        m_commands->operations()->wakeLanes();
    emit phonesAtOnceChanged();
}

QString PushFileViewModel::pushTag() const
{
    return m_installApk ? kPushApkTag : kPushFileTag;
}

QString PushFileViewModel::remoteFileName(const QString &fileUrl)
{
    return operations::remoteFileName(fileUrl);
}

QString PushFileViewModel::shellQuoted(const QString &text)
{
    return operations::shellQuoted(text);
}

void PushFileViewModel::setTargets(const QStringList &serials)
{
    // While a job runs, the result model shows that job's phones and is left alone.
    if (!m_running)
        m_results->setPhones(serials, BatchResultModel::Idle);
}

void PushFileViewModel::startPushFiles(const QStringList &serials, const QStringList &fileUrls)
{
    // Stopping first marks the old job's unfinished phones Cancelled, and setPhones then resets
    // every listed phone to Waiting.
    stopPushFiles();
    m_fileUrls = fileUrls;
    m_results->setPhones(serials, BatchResultModel::Waiting);
    // run is given the model's own serial list, so the job covers exactly the phones the model
    // shows.
    run(m_results->serials());
}

void PushFileViewModel::retryFailed()
{
    if (m_running)
        return;
    // Only Failed phones are taken; Succeeded and Cancelled ones keep their state, and without a
    // previous file list there is nothing to resend.
    const QStringList failed = m_results->serialsIn(BatchResultModel::Failed);
    if (failed.isEmpty() || m_fileUrls.isEmpty())
        return;
    for (const QString &serial : failed) {
        // Old reasons are dropped so the failure summary holds only this run's failures.
        m_results->clearFailures(serial);
        m_results->setState(serial, BatchResultModel::Waiting);
    }
    run(failed);
}

void PushFileViewModel::run(const QStringList &serials)
{
    // Resetting to -1 makes the first percentage of this run always emit, even if it equals the
    // last run's.
    m_percent = -1;
    // Nothing to run: unfinished phones go Idle, progress shows full and a final 100 is emitted,
    // without ever setting running.
    if (serials.isEmpty() || m_fileUrls.isEmpty() || !m_commands) {
        m_results->setUnfinished(BatchResultModel::Idle);
        m_progress = 1;
        emit progressChanged();
        emit signalPushFileFinished(100, true);
        return;
    }
    operations::PushPlan plan;
    plan.files = m_fileUrls;
    plan.folder =
        m_installApk ? QString::fromLatin1(operations::kApkDir) : QString::fromLatin1(config::kDefaultPushFolder);
    // APKs go to the APK folder and are installed on every phone; other files go to the default
    // folder and get random media names only when that setting is on.
    plan.install = m_installApk ? operations::PushPlan::Every : operations::PushPlan::Never;
    plan.randomMediaNames = !m_installApk && config::value<bool>(config::Key::PushRandomMediaFileName);
    plan.pushTag = pushTag();
    plan.installTag = kInstallApkTag;
    m_progress = 0;
    emit progressChanged();
    setRunning(true);
    qInfo().noquote() << "[push]" << pushTag() << m_fileUrls.size() << "file(s) to" << serials.size() << "phone(s)";
    m_job = m_commands->createJob(m_installApk ? QStringLiteral("install") : QStringLiteral("push"), pushTag(),
                                  operations::pushUnits(serials, plan));
    // A phone runs once its push copies, and while its install runs.
    connect(m_job, &Job::stepProgress, this, [this](int unit) {
        // The pointer check drops signals that arrive after stopPushFiles or onFinished cleared
        // m_job.
        if (m_job)
            m_results->setState(m_job->unit(unit).serial, BatchResultModel::Running);
    });
    connect(m_job, &Job::stepFinished, this, [this](int unit, const operations::Step &step, const QString &, bool ok) {
        // In install mode a successful push sets the phone Running again, because its install step
        // still follows.
        if (m_job && step.push && ok && m_installApk)
            m_results->setState(m_job->unit(unit).serial, BatchResultModel::Running);
    });
    connect(m_job, &Job::progressChanged, this, &PushFileViewModel::onProgress);
    connect(m_job, &Job::unitFinished, this, [this](int unit, bool success, const QString &text) {
        // Each failed unit adds its text, so a phone can collect several reasons.
        if (!success && m_job)
            m_results->addFailure(m_job->unit(unit).serial, text);
    });
    connect(m_job, &Job::phoneFinished, this, [this](const QString &serial, bool success) {
        m_results->setState(serial, success ? BatchResultModel::Succeeded : BatchResultModel::Failed);
    });
    connect(m_job, &Job::finished, this, &PushFileViewModel::onFinished);
    m_job->start();
}

void PushFileViewModel::stopPushFiles()
{
    // A stop while idle does nothing, which lets startPushFiles call it unconditionally.
    if (!m_running)
        return;
    // Idle first: what the stop reports belongs to no job any more.
    setRunning(false);
    if (Job *job = m_job) {
        m_job = nullptr;
        // Disconnecting before cancel keeps the cancellation's own signals from reaching this
        // model.
        disconnect(job, nullptr, this, nullptr);
        // Only this window's job: the other window's goes on. Its running
        // push is killed too, so no late result reaches a next job.
        job->cancel();
    }
    // Phones still waiting or running become Cancelled; no signalPushFileFinished is sent, so a
    // stop never reports isFinal.
    m_results->setUnfinished(BatchResultModel::Cancelled);
    m_progress = 0;
    m_percent = -1;
    emit progressChanged();
}

void PushFileViewModel::onProgress()
{
    if (!m_job)
        return;
    const double value = m_job->progress();
    if (value != m_progress) {
        m_progress = value;
        emit progressChanged();
    }
    // 100 is the job's end, reported once by onFinished.
    const int percent = int(std::floor(value * 100));
    if (percent != m_percent && percent < 100) {
        m_percent = percent;
        emit signalPushFileFinished(percent, false);
    }
}

void PushFileViewModel::onFinished()
{
    // A finished signal after a stop, or with no job set, is ignored.
    if (!m_running || !m_job)
        return;
    m_job = nullptr;
    setRunning(false);
    const int failed = m_results->failedCount();
    qInfo().noquote() << "[push]" << pushTag() << "finished," << failed << "phone(s) failed";
    emit signalPushFileFinished(100, true);
    // The install result is a success only when no phone failed, and it carries the model's
    // failure summary.
    if (m_installApk)
        emit signalInstallApkFinished(failed == 0, m_results->failureSummary());
}

void PushFileViewModel::setRunning(bool on)
{
    // Emits only on a real change.
    if (m_running == on)
        return;
    m_running = on;
    emit runningChanged();
}
