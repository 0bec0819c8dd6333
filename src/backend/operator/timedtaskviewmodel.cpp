/*
 * Keeps the list of timed tasks, each repeating one command on a fixed set of phones: either a
 * command of the shell table, found by id through the ShellViewModel, or a key event from
 * kKeyActions. startTask arms an optional first delay and then a repeating timer, both owned by
 * the task's runScope. Every tick counts a run and, after a random wait, run sends the command as
 * one job to the phones that are online and not still busy. Answers fill lastResults and free
 * their phones. Each start bumps the task's spell, and delayed callbacks check it, so ones left
 * from an earlier start do nothing.
 */
#include "operator/timedtaskviewmodel.h"

#include "devicelist/devicelistmodel.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operator/deviceonline.h"
#include "services.h"
#include "services/adbcommandbridge.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

namespace {

struct KeyAction
{
    int id;
    const char *name;
    int keyCode;
};
// Action ids 1 to 6 are what addVarelActionsTask stores as refId and keyCodeOf looks up; the names
// stay source texts for the views to translate.
constexpr KeyAction kKeyActions[] = {
    {1, QT_TRANSLATE_NOOP("TimedTaskViewModel", "Back"), 4},
    {2, QT_TRANSLATE_NOOP("TimedTaskViewModel", "Home"), 3},
    {3, QT_TRANSLATE_NOOP("TimedTaskViewModel", "Menu"), 82},
    {4, QT_TRANSLATE_NOOP("TimedTaskViewModel", "Power"), 26},
    {5, QT_TRANSLATE_NOOP("TimedTaskViewModel", "Volume up"), 24},
    {6, QT_TRANSLATE_NOOP("TimedTaskViewModel", "Volume down"), 25},
};

} // namespace

TimedTaskViewModel::TimedTaskViewModel(QObject *parent)
    : TimedTaskViewModel(backend::sharedModel(), backend::documentAdbCommandBridge(), parent)
{
}

TimedTaskViewModel::TimedTaskViewModel(DeviceListModel *devices, AdbCommandBridge *commands, QObject *parent)
    : QAbstractListModel(parent)
    , m_devices(devices)
    , m_commandService(commands)
{
}

TimedTaskViewModel::~TimedTaskViewModel() = default;

int TimedTaskViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TimedTaskViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Task &t = m_tasks.at(size_t(index.row()));
    switch (role) {
    case TaskIdRole:
        return t.id;
    case TaskTypeRole:
        return t.type;
    case TaskNameRole:
        return t.name;
    case TaskRepeatRole:
        return t.repeat;
    case TaskStartTimeRole:
        return t.startTime;
    case TaskIntervalRole:
        return t.interval;
    // The device count is the deduplicated phone list, departed phones included.
    case TaskDeviceCountRole:
        return t.serials.size();
    case TaskRunStateRole:
        return t.running;
    case TaskRunCountRole:
        return t.runCount;
    case TaskResultsRole:
        return resultsOf(t);
    }
    return {};
}

QHash<int, QByteArray> TimedTaskViewModel::roleNames() const
{
    return {{TaskIdRole, "taskId"},
            {TaskTypeRole, "taskType"},
            {TaskNameRole, "taskName"},
            {TaskRepeatRole, "taskRepeat"},
            {TaskStartTimeRole, "taskStartTime"},
            {TaskIntervalRole, "taskInterval"},
            {TaskDeviceCountRole, "taskDeviceCount"},
            {TaskRunStateRole, "taskRunState"},
            {TaskRunCountRole, "taskRunCount"},
            {TaskResultsRole, "taskResults"}};
}

void TimedTaskViewModel::setShellViewModel(ShellViewModel *shell)
{
    // Setting the same view model again emits nothing.
    if (m_shell == shell)
        return;
    m_shell = shell;
    emit shellViewModelChanged();
}

// The key actions as plain maps for the views; actionName is the untranslated source text.
QVariantList TimedTaskViewModel::actions() const
{
    QVariantList out;
    for (const KeyAction &a : kKeyActions) {
        out << QVariantMap{{QStringLiteral("actionId"), a.id},
                           {QStringLiteral("actionName"), QString::fromLatin1(a.name)},
                           {QStringLiteral("keyCode"), a.keyCode}};
    }
    return out;
}

int TimedTaskViewModel::keyCodeOf(int actionId) const
{
    for (const KeyAction &a : kKeyActions) {
        if (a.id == actionId)
            return a.keyCode;
    }
    // -1 for an unknown id makes argumentsOf return no arguments, so the run sends nothing.
    return -1;
}

// Negative bounds count as zero and a reversed or empty range gives its start. Otherwise fraction,
// in [0, 1) from generateDouble, picks a point in [begin, end): begin 1000, end 3000 and fraction
// 0.25 give 1500.
int TimedTaskViewModel::drawWait(int delayBegin, int delayEnd, double fraction)
{
    const int begin = qMax(0, delayBegin);
    const int end = qMax(0, delayEnd);
    if (end <= begin)
        return begin;
    return begin + int(fraction * (end - begin));
}

// tagOf and taskIdOfTag are inverses: shell task 12 gives "timed-shell-12", and that tag gives 12
// back; a tag of any other form gives -1.
QString TimedTaskViewModel::tagOf(int type, int id)
{
    return (type == ActionTask ? QStringLiteral("timed-action-%1") : QStringLiteral("timed-shell-%1")).arg(id);
}

int TimedTaskViewModel::taskIdOfTag(const QString &tag)
{
    static const QRegularExpression kTag(QStringLiteral("^timed-(?:shell|action)-(\\d+)$"));
    const QRegularExpressionMatch m = kTag.match(tag);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int TimedTaskViewModel::addShellTask(int repeat, int startTime, int interval, int delayBegin, int delayEnd,
                                     const QStringList &serials, int shellId)
{
    return addTask(ShellTask, repeat, startTime, interval, delayBegin, delayEnd, serials, shellId);
}

int TimedTaskViewModel::addVarelActionsTask(int repeat, int startTime, int interval, int delayBegin, int delayEnd,
                                            const QStringList &serials, int actionId)
{
    return addTask(ActionTask, repeat, startTime, interval, delayBegin, delayEnd, serials, actionId);
}

int TimedTaskViewModel::addTask(int type, int repeat, int startTime, int interval, int delayBegin, int delayEnd,
                                const QStringList &serials, int refId)
{
    // Empty serials and duplicates are dropped with order kept; with none left, no task is made
    // and -1 comes back.
    QStringList phones;
    for (const QString &s : serials) {
        if (!s.isEmpty() && !phones.contains(s))
            phones << s;
    }
    if (phones.isEmpty())
        return -1;
    Task t;
    t.id = m_nextId++;
    t.type = type;
    t.refId = refId;
    t.name = (type == ActionTask ? QStringLiteral("Varel actions #%1") : QStringLiteral("Adb cmd #%1")).arg(refId);
    // A repeat of 0 or less means no limit, since tick only stops a task whose repeat is above
    // zero.
    t.repeat = qMax(0, repeat);
    t.startTime = startTime;
    t.interval = interval;
    // A zero or negative interval falls back to kDefaultIntervalMs for the timer, while interval
    // itself is kept as given for the views.
    t.runInterval = interval > 0 ? interval : kDefaultIntervalMs;
    // startTime serves as the delay in milliseconds before the first tick.
    t.firstDelay = qMax(0, startTime);
    t.delayBegin = delayBegin;
    t.delayEnd = delayEnd;
    t.serials = phones;
    const int row = count();
    beginInsertRows({}, row, row);
    m_tasks.push_back(std::move(t));
    endInsertRows();
    emit countChanged();
    const int id = m_tasks.back().id;
    // Every new task starts running at once.
    startTask(id);
    return id;
}

// The pointer into m_tasks holds only until the vector next grows or shrinks, so callers look the
// task up again after anything that may add or remove tasks.
TimedTaskViewModel::Task *TimedTaskViewModel::find(int id)
{
    const int row = rowOf(id);
    return row < 0 ? nullptr : &m_tasks[size_t(row)];
}

// A callback armed during one start runs only while that same start is current: after a stop and
// restart the spell has moved on, say from 1 to 2, so a callback holding 1 returns.
bool TimedTaskViewModel::inSpell(int id, int spell)
{
    const Task *t = find(id);
    return t && t->running && t->spell == spell;
}

int TimedTaskViewModel::rowOf(int id) const
{
    for (size_t row = 0; row < m_tasks.size(); ++row) {
        if (m_tasks[row].id == id)
            return int(row);
    }
    return -1;
}

void TimedTaskViewModel::notify(int id, const QVector<int> &roles)
{
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row), roles);
}

void TimedTaskViewModel::startTask(int id)
{
    Task *t = find(id);
    if (!t || t->running)
        return;
    t->running = true;
    // A fresh owner for this spell's timers; stopTask hands it off for deletion, and all of them
    // go with it.
    t->runScope = std::make_unique<QObject>();
    const int spell = ++t->spell;
    notify(id, {TaskRunStateRole});
    if (t->firstDelay > 0) {
        // The delay's end is a tick of its own: a used-up task stops there without running.
        QTimer::singleShot(t->firstDelay, t->runScope.get(), [this, id, spell] {
            if (!inSpell(id, spell))
                return;
            tick(id);
            startRepeating(id);
        });
        return;
    }
    // Without a delay the first run is counted and started right away, and the repeating timer
    // follows.
    countAndRun(*t);
    startRepeating(id);
}

void TimedTaskViewModel::startRepeating(int id)
{
    Task *t = find(id);
    if (!t || !t->running)
        return;
    auto *timer = new QTimer(t->runScope.get());
    timer->setInterval(t->runInterval);
    connect(timer, &QTimer::timeout, this, [this, id] { tick(id); });
    timer->start();
}

// For repeat 3, no start delay and interval 5000, runs happen at 0, 5 and 10 seconds and the tick
// at 15 seconds stops the task; with a 2000 start delay they fall at 2, 7 and 12 seconds and the
// stop at 17.
void TimedTaskViewModel::tick(int id)
{
    Task *t = find(id);
    if (!t || !t->running)
        return;
    // runCount is never reset by startTask, so a restarted task that already reached its repeat
    // stops at its next tick.
    if (t->repeat > 0 && t->runCount >= t->repeat) {
        stopTask(id);
        return;
    }
    countAndRun(*t);
}

void TimedTaskViewModel::countAndRun(Task &task)
{
    ++task.runCount;
    const int id = task.id;
    notify(id, {TaskRunCountRole});
    // The wait holds the whole run back; the count and the next tick do not wait for it.
    const int wait = drawWait(task.delayBegin, task.delayEnd, QRandomGenerator::global()->generateDouble());
    // The delayed run belongs to runScope and also checks the spell, so a stop discards a wait
    // that is still pending.
    if (wait > 0)
        QTimer::singleShot(wait, task.runScope.get(), [this, id, spell = task.spell] {
            if (inSpell(id, spell))
                run(id);
        });
    else
        run(id);
}

void TimedTaskViewModel::run(int id)
{
    Task *t = find(id);
    if (!t || !t->running)
        return;
    QStringList targets;
    bool dropped = false;
    // Each phone is checked on every run. A phone that is not online, or any phone when there is
    // no device list, joins departed for good, and this task never tries it again. A phone whose
    // last command has not answered is still busy and is skipped only this time.
    for (const QString &serial : qAsConst(t->serials)) {
        if (t->departed.contains(serial))
            continue;
        if (!m_devices || !deviceOnline(m_devices->getBySerial(serial))) {
            t->departed.insert(serial);
            dropped = true;
            continue;
        }
        if (!t->busy.contains(serial))
            targets << serial;
    }
    if (dropped)
        notify(id, {TaskResultsRole});
    // Once every phone has departed the task stops itself.
    if (t->departed.size() == t->serials.size()) {
        stopTask(id);
        return;
    }
    // When every remaining phone is busy nothing is sent, but the run has already counted toward
    // repeat.
    if (targets.isEmpty())
        return;
    // taskTriggered goes out before the arguments are checked, so it fires even when no command
    // follows.
    emit taskTriggered(t->type, t->refId, targets);
    // The emit may have removed or changed the task.
    t = find(id);
    if (!t)
        return;
    const QStringList args = argumentsOf(*t);
    if (args.isEmpty() || !m_commandService)
        return;
    // Phones are marked busy before the job starts and freed again by onAnswer or onDropped.
    for (const QString &serial : qAsConst(targets))
        t->busy.insert(serial);
    operations::Job *job = m_commandService->createJob(QStringLiteral("timed-task"), tagOf(t->type, id),
                                                       operations::commandUnits(targets, args));
    // The task keeps its jobs so that removeTask can drop their queued commands; the finished
    // connection below takes each job off the list again.
    t->jobs << job;
    connect(job, &operations::Job::stepFinished, this,
            [this, id, job](int unit, const operations::Step &, const QString &output, bool success) {
                onAnswer(id, job->unit(unit).serial, output, success);
            });
    // A command dropped unanswered (the command service's cancel) holds its phone no longer.
    connect(job, &operations::Job::unitDropped, this,
            [this, id, job](int unit) { onDropped(id, job->unit(unit).serial); });
    connect(job, &operations::Job::finished, this, [this, id, job] {
        if (Task *task = find(id))
            task->jobs.removeAll(job);
    });
    job->start();
}

QStringList TimedTaskViewModel::argumentsOf(const Task &task) const
{
    if (task.type == ActionTask) {
        const int code = keyCodeOf(task.refId);
        if (code < 0)
            return {};
        // Key action 2, for example, gives shell, input, keyevent, 3.
        return {QStringLiteral("shell"), QStringLiteral("input"), QStringLiteral("keyevent"), QString::number(code)};
    }
    // A command deleted from the table since makes the run do nothing.
    if (!m_shell)
        return {};
    // findCmd gives null for an unknown id, whose map is empty, so the command text is empty and
    // splitCommand returns no arguments.
    const QVariantMap cmd = m_shell->findCmd(task.refId).toMap();
    return ShellViewModel::splitCommand(cmd.value(QStringLiteral("shellCmd")).toString());
}

void TimedTaskViewModel::stopTask(int id)
{
    Task *t = find(id);
    if (!t || !t->running)
        return;
    t->running = false;
    // Called from the task's own timers too: their owner goes once they have
    // returned, and what is still pending of this spell sees it is over.
    // Commands already handed to the phones still answer and free their phones.
    for (QTimer *timer : t->runScope->findChildren<QTimer *>())
        timer->stop();
    t->runScope.release()->deleteLater();
    notify(id, {TaskRunStateRole});
}

void TimedTaskViewModel::removeTask(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    // The job list is copied first because erase destroys the task, and with it its runScope and
    // every pending timer.
    const QList<QPointer<operations::Job>> jobs = m_tasks[size_t(row)].jobs;
    beginRemoveRows({}, row, row);
    m_tasks.erase(m_tasks.begin() + row);
    endRemoveRows();
    emit countChanged();
    // Its commands still waiting in the queue are dropped; a running one finishes unheard.
    for (const QPointer<operations::Job> &job : jobs) {
        if (!job)
            continue;
        // Disconnecting first keeps the job's later signals from reaching this model for an id
        // that is gone.
        disconnect(job, nullptr, this, nullptr);
        job->dropWaiting();
    }
}

void TimedTaskViewModel::removeTasksForDevices(const QStringList &serials)
{
    if (serials.isEmpty())
        return;
    // Ids are gathered first because removeTask erases from m_tasks, which the loop is walking. A
    // task goes whole if any one of its phones is listed: a task on phones A and B is removed when
    // only A is.
    QList<int> doomed;
    for (const Task &t : m_tasks) {
        for (const QString &s : serials) {
            if (t.serials.contains(s)) {
                doomed << t.id;
                break;
            }
        }
    }
    for (int id : qAsConst(doomed))
        removeTask(id);
}

QVariantList TimedTaskViewModel::resultsOf(const Task &task)
{
    QVariantList out;
    // One entry per phone, in the task's order. Departed wins over an earlier result, and a phone
    // with a result shows ok or failed with its first output line. A phone with neither is left
    // out, so a task on A, B and C where A departed and only B answered gives two entries.
    for (const QString &serial : task.serials) {
        QString state;
        QString output;
        if (task.departed.contains(serial)) {
            state = QStringLiteral("departed");
        } else if (task.lastResults.contains(serial)) {
            const Result &r = task.lastResults[serial];
            state = r.success ? QStringLiteral("ok") : QStringLiteral("failed");
            output = r.output;
        } else {
            continue;
        }
        out << QVariantMap{
            {QStringLiteral("serial"), serial}, {QStringLiteral("state"), state}, {QStringLiteral("output"), output}};
    }
    return out;
}

void TimedTaskViewModel::onAnswer(int id, const QString &serial, const QString &output, bool success)
{
    Task *t = find(id);
    if (!t)
        return;
    t->busy.remove(serial);
    // Only the first line is kept, trimmed: output "Success\nmore" is stored as "Success", and a
    // later answer from the same phone replaces it.
    t->lastResults.insert(serial, {success, output.section(QLatin1Char('\n'), 0, 0).trimmed()});
    notify(id, {TaskResultsRole});
}

void TimedTaskViewModel::onDropped(int id, const QString &serial)
{
    // A dropped command frees its phone but leaves its previous result in place, and the views get
    // no change signal.
    if (Task *t = find(id))
        t->busy.remove(serial);
}
