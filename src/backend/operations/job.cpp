/*
 * Runs a job's units against a Lane that hands out places per phone. start asks the lane for each
 * unit's next step, and the lane calls runStep when a place is free. A StepRunner runs the step
 * and reports through onStepFinished, which requests the unit's next step or ends the unit.
 * Per-phone counters turn unit ends into phone results in the BatchResultModel, and the job
 * finishes when no unit is left. Progress counts finished steps plus the fraction of running ones.
 */
#include "operations/job.h"

#include "batch/batchresultmodel.h"
#include "operations/lane.h"
#include "operations/steprunner.h"

#include <QDebug>

namespace operations {

Job::Job(const QString &id, const QString &kind, const QString &tag, const QVector<Unit> &units, Lane *lane,
         const QString &adbPath, DeviceListModel *devices, QObject *parent)
    : QObject(parent)
    , m_id(id)
    , m_kind(kind)
    , m_tag(tag)
    , m_adbPath(adbPath)
    , m_lane(lane)
    , m_results(new BatchResultModel(devices, this))
{
    m_units.reserve(units.size());
    for (const Unit &unit : units) {
        UnitRun run;
        run.unit = unit;
        m_units.append(run);
        for (const Step &step : unit.steps)
            m_totalSteps += step.then ? 2 : 1;
        if (unit.serial.isEmpty())
            continue;
        // Each phone is listed once, in order of first appearance, while unitsLeft counts all of
        // its units; units with no serial get no phone row.
        if (!m_phones.contains(unit.serial))
            m_targets << unit.serial;
        ++m_phones[unit.serial].unitsLeft;
    }
    m_unitsLeft = m_units.size();
    m_results->setPhones(m_targets, BatchResultModel::Waiting);
}

Job::~Job()
{
    // A stopped step whose child had not ended yet still holds a place.
    for (UnitRun &run : m_units) {
        if (run.runner) {
            // Disconnecting first keeps the runner's released signal from reaching this job while
            // it is being destroyed.
            disconnect(run.runner, nullptr, this, nullptr);
            if (m_lane)
                m_lane->release(run.unit.serial);
        }
    }
}

QObject *Job::results() const
{
    return m_results;
}

void Job::start()
{
    if (m_state != Created)
        return;
    m_state = Running;
    emit stateChanged();
    // With no units or no lane there is nothing to schedule, so the job finishes at once.
    if (m_units.isEmpty() || !m_lane) {
        finish(Finished);
        return;
    }
    for (int i = 0; i < m_units.size(); ++i) {
        if (m_units.at(i).unit.steps.isEmpty()) {
            endUnit(i, true, QString());
            continue;
        }
        if (!m_units.at(i).done)
            request(i);
    }
}

void Job::request(int unit)
{
    UnitRun &run = m_units[unit];
    // The unit is marked waiting before the lane is asked, because runStep checks this flag.
    run.waiting = true;
    emit stepRequested(unit, run.unit.steps.at(run.next));
    // The request may be granted, and even end, before this returns.
    m_lane->request(this, unit);
}

void Job::runStep(int unit)
{
    UnitRun &run = m_units[unit];
    // A grant can arrive for a unit that already ended, was dropped or was already started, or for
    // a job that has ended.
    if (run.done || !run.waiting || ended()) {
        // Nothing to run after all: the place goes back.
        m_lane->release(run.unit.serial);
        return;
    }
    run.waiting = false;
    if (!run.unit.serial.isEmpty())
        m_results->setState(run.unit.serial, BatchResultModel::Running);
    auto *runner = new StepRunner(run.unit.serial, run.unit.steps.at(run.next), this);
    run.runner = runner;
    connect(runner, &StepRunner::progress, this, [this, unit](int percent) {
        UnitRun &r = m_units[unit];
        // The percentage is clamped to 0..100 and kept as a fraction, so updateProgress can add it
        // to whole steps.
        r.fraction = qBound(0, percent, 100) / 100.0;
        emit stepProgress(unit, r.unit.steps.at(r.next), percent);
        updateProgress();
    });
    connect(runner, &StepRunner::finished, this,
            [this, unit](const QString &output, bool success) { onStepFinished(unit, output, success); });
    const QPointer<Lane> lane = m_lane;
    const QString phone = run.unit.serial;
    // The lane place goes back only when the runner is released, not when it reports finished; the
    // QPointer covers a lane that is gone by then.
    connect(runner, &StepRunner::released, this, [this, runner, lane, phone] {
        for (UnitRun &r : m_units) {
            if (r.runner == runner)
                r.runner = nullptr;
        }
        runner->deleteLater();
        if (lane)
            lane->release(phone);
    });
    runner->start(m_adbPath);
}

void Job::onStepFinished(int unit, const QString &output, bool success)
{
    UnitRun &run = m_units[unit];
    // A unit already ended or dropped by a cancel ignores a late result.
    if (run.done)
        return;
    const Step step = run.unit.steps.at(run.next);
    ++run.next;
    run.fraction = 0;
    if (step.reported)
        emit stepFinished(unit, step, output, success);
    // A helper step decides through what follows it, not by its own status.
    if (success || !step.reported) {
        // This counts the step just run, and also the slot reserved for its follow-up when the
        // callback produced nothing to run.
        int done = 1;
        if (step.then) {
            const Step following = step.then(output, success);
            if (following.push || !following.args.isEmpty())
                m_units[unit].unit.steps.insert(run.next, following);
            else
                ++done; // the step that would have followed
        }
        stepsDone(done);
        UnitRun &again = m_units[unit];
        // After a cancel no further step is requested, and the unit ends with this step's outcome.
        if (again.next < again.unit.steps.size() && !m_cancelled) {
            request(unit);
            return;
        }
        endUnit(unit, success || !step.reported, output);
        return;
    }
    // The rest of the unit is skipped: those steps count as done.
    int skipped = 0;
    // Skipped steps are counted as the constructor counted them, so progress can still reach the
    // total. Example: a failed step with a follow-up and two plain steps left adds 1 + 2 + 1 = 4.
    for (int i = run.next; i < run.unit.steps.size(); ++i)
        skipped += run.unit.steps.at(i).then ? 2 : 1;
    stepsDone(1 + skipped + (step.then ? 1 : 0));
    const QString why = failureText(step, output);
    QString text = step.label;
    if (!why.isEmpty())
        text = text.isEmpty() ? why : text + QStringLiteral(": ") + why;
    endUnit(unit, false, text);
}

void Job::endUnit(int unit, bool success, const QString &text)
{
    UnitRun &run = m_units[unit];
    if (run.done)
        return;
    run.done = true;
    run.waiting = false;
    --m_unitsLeft;
    emit unitFinished(unit, success, text);
    const QString serial = run.unit.serial;
    if (!serial.isEmpty()) {
        Phone &phone = m_phones[serial];
        if (success) {
            if (!text.isEmpty())
                m_results->setOutput(serial, text);
        } else {
            phone.failed = true;
            m_results->addFailure(serial, text);
            qWarning().noquote() << "[job]" << m_id << m_kind << serial << "failed:" << text;
        }
        // A phone is settled with its last unit, and any failed unit marks the whole phone failed.
        if (--phone.unitsLeft == 0) {
            m_results->setState(serial, phone.failed ? BatchResultModel::Failed : BatchResultModel::Succeeded);
            emit phoneFinished(serial, !phone.failed, m_results->messageOf(serial));
        }
    }
    if (m_unitsLeft == 0)
        finish(m_cancelled ? Cancelled : Finished);
}

void Job::dropUnit(int unit)
{
    UnitRun &run = m_units[unit];
    run.done = true;
    run.waiting = false;
    --m_unitsLeft;
    const QString serial = run.unit.serial;
    // The row becomes Cancelled only when this was the phone's last unit, and no phoneFinished is
    // sent for it.
    if (!serial.isEmpty() && --m_phones[serial].unitsLeft == 0)
        m_results->setState(serial, BatchResultModel::Cancelled);
    emit unitDropped(unit);
}

QList<int> Job::dropWaiting()
{
    QList<int> dropped;
    if (m_lane)
        m_lane->drop(this);
    for (int i = 0; i < m_units.size(); ++i) {
        if (m_units.at(i).waiting && !m_units.at(i).done) {
            m_cancelled = true;
            dropUnit(i);
            dropped << i;
        }
    }
    // dropUnit does not finish the job itself, so it is finished here once no unit is left.
    if (m_unitsLeft == 0 && running())
        finish(Cancelled);
    return dropped;
}

QList<int> Job::stopRunning(bool report)
{
    QList<int> stopped;
    for (int i = 0; i < m_units.size(); ++i) {
        StepRunner *runner = m_units.at(i).runner;
        if (!runner || m_units.at(i).done || runner->reported())
            continue;
        m_cancelled = true;
        if (report) {
            // Reported as failed here and now: a later end notice would land
            // after the caller's stop, or in the caller's next job.
            runner->stop(true);
        } else {
            // The runner is stopped without a report and its unit dropped, so the unit ends as
            // cancelled rather than failed.
            runner->stop(false);
            dropUnit(i);
        }
        stopped << i;
    }
    if (m_unitsLeft == 0 && running())
        finish(Cancelled);
    return stopped;
}

void Job::cancel()
{
    if (ended())
        return;
    m_cancelled = true;
    dropWaiting();
    stopRunning(false);
    // Any unit that is neither waiting nor running is dropped too, so every unit is settled before
    // finish.
    for (int i = 0; i < m_units.size(); ++i) {
        if (!m_units.at(i).done)
            dropUnit(i);
    }
    m_results->setUnfinished(BatchResultModel::Cancelled);
    qInfo().noquote() << "[job]" << m_id << m_kind << "cancelled";
    finish(Cancelled);
}

QString Job::failureText(const Step &step, const QString &output)
{
    if (!step.push)
        return output.trimmed();
    // What adb said about a failed push, without its summary line: the lines
    // naming the error, or everything when none does.
    QStringList errors;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.contains(QLatin1String("error"), Qt::CaseInsensitive))
            errors << line.trimmed();
    }
    return errors.isEmpty() ? output.trimmed() : errors.join(QLatin1Char(' '));
}

void Job::stepsDone(int count)
{
    m_stepsDone += count;
    updateProgress();
}

void Job::updateProgress()
{
    if (m_totalSteps <= 0)
        return;
    double running = 0;
    for (const UnitRun &run : qAsConst(m_units))
        running += run.fraction;
    // The value is capped at 1. Example: 3 of 4 steps done and one running at 50% gives (3 + 0.5)
    // / 4 = 0.875.
    const double value = qMin(1.0, (m_stepsDone + running) / m_totalSteps);
    if (value == m_progress)
        return;
    m_progress = value;
    emit progressChanged();
}

void Job::finish(State state)
{
    // finish can be reached from several paths, and this check makes it take effect only once.
    if (ended())
        return;
    m_state = state;
    // A normal finish shows full progress even if the counted steps fell short; a cancel keeps the
    // value reached.
    if (state == Finished && m_progress < 1) {
        m_progress = 1;
        emit progressChanged();
    }
    emit stateChanged();
    emit finished();
}

} // namespace operations
