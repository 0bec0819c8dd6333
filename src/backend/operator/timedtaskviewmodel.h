// The timed tasks: one command (a shell command of the shell table or a key
// press) repeated on a fixed set of phones on its own timer, with a first
// delay, an interval, a repeat count and a random extra delay per run; each
// run on its phones is a job. In memory only. A run is not queued again on a
// phone whose previous run of the same task has not answered yet, and a phone
// that left the device list drops out of the task. User-interface thread only.
#pragma once

#include "operator/shellviewmodel.h"

#include <QAbstractListModel>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class AdbCommandBridge;
class DeviceListModel;
namespace operations {
class Job;
}

class TimedTaskViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QObject *tasks READ tasks CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(ShellViewModel *shellViewModel READ shellViewModel WRITE setShellViewModel NOTIFY shellViewModelChanged)
    // The key actions: {actionId, actionName (source text, context "TimedTaskViewModel"), keyCode}.
    Q_PROPERTY(QVariantList actions READ actions CONSTANT)

public:
    enum Role {
        TaskIdRole = Qt::UserRole + 1,
        TaskTypeRole,
        TaskNameRole,
        TaskRepeatRole,
        TaskStartTimeRole,
        TaskIntervalRole,
        TaskDeviceCountRole,
        TaskRunStateRole,
        TaskRunCountRole,
        // Per phone that answered or dropped out: {serial, state ("ok", "failed",
        // "departed"), output (the first line of a failed answer)}.
        TaskResultsRole,
    };
    Q_ENUM(Role)
    enum TaskType { ShellTask = 1, ActionTask = 2 };
    Q_ENUM(TaskType)

    static constexpr int kDefaultIntervalMs = 1000;

    // The registry's form: the documents' command service and the shared device list.
    explicit TimedTaskViewModel(QObject *parent = nullptr);
    TimedTaskViewModel(DeviceListModel *devices, AdbCommandBridge *commands, QObject *parent = nullptr);
    ~TimedTaskViewModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject *tasks() { return this; }
    int count() const { return int(m_tasks.size()); }
    ShellViewModel *shellViewModel() const { return m_shell; }
    void setShellViewModel(ShellViewModel *shell);
    QVariantList actions() const;

    // Append a running task and return its id; -1 (nothing added) without phones.
    Q_INVOKABLE int addShellTask(int repeat, int startTime, int interval, int delayBegin, int delayEnd,
                                 const QStringList &serials, int shellId);
    Q_INVOKABLE int addVarelActionsTask(int repeat, int startTime, int interval, int delayBegin, int delayEnd,
                                        const QStringList &serials, int actionId);
    Q_INVOKABLE void startTask(int id);
    Q_INVOKABLE void stopTask(int id);
    Q_INVOKABLE void removeTask(int id);
    // Every task naming at least one of the serials goes as a whole.
    Q_INVOKABLE void removeTasksForDevices(const QStringList &serials);
    Q_INVOKABLE int getTimedTaskStartType() const { return m_startType; }
    Q_INVOKABLE void setTimedTaskStartType(int index) { m_startType = index; }
    // Android key code of a key action, or -1.
    Q_INVOKABLE int keyCodeOf(int actionId) const;

    // The wait before a run: begin plus `fraction` (0 ≤ fraction < 1) of the
    // span to end; begin alone when end is not above it. Negative bounds count as 0.
    static int drawWait(int delayBegin, int delayEnd, double fraction);
    // The tag a task's jobs run under, and the task id in such a tag (-1 for other tags).
    static QString tagOf(int type, int id);
    static int taskIdOfTag(const QString &tag);

signals:
    // One run of a task is due on these phones (those neither gone nor still busy with its previous run).
    void taskTriggered(int taskType, int refId, const QStringList &serials);
    void countChanged();
    void shellViewModelChanged();

private:
    struct Result
    {
        bool success = false;
        QString output;
    };
    struct Task
    {
        int id = 0;
        int type = ShellTask;
        int refId = 0;
        QString name;
        int repeat = 0;
        int startTime = -1; // as given: -1 immediate
        int interval = 0;   // as given
        int runInterval = kDefaultIntervalMs;
        int firstDelay = 0;
        int delayBegin = 0;
        int delayEnd = 0;
        QStringList serials; // as given at creation
        bool running = false;
        int spell = 0; // counts the starts: a timer of an earlier start does nothing
        int runCount = 0;
        // Owns the timers of one running spell: destroying it ends every pending tick and run.
        std::unique_ptr<QObject> runScope;
        QSet<QString> busy;     // phones whose command of this task has not answered yet
        QSet<QString> departed; // phones that left the device list
        QMap<QString, Result> lastResults;
        QList<QPointer<operations::Job>> jobs; // runs not ended yet
    };

    int addTask(int type, int repeat, int startTime, int interval, int delayBegin, int delayEnd,
                const QStringList &serials, int refId);
    Task *find(int id);
    bool inSpell(int id, int spell);
    int rowOf(int id) const;
    void notify(int id, const QVector<int> &roles);
    void startRepeating(int id);
    void tick(int id);
    void countAndRun(Task &task);
    void run(int id);
    QStringList argumentsOf(const Task &task) const;
    static QVariantList resultsOf(const Task &task);
    void onAnswer(int id, const QString &serial, const QString &output, bool success);
    void onDropped(int id, const QString &serial);

    QPointer<DeviceListModel> m_devices;
    QPointer<AdbCommandBridge> m_commandService;
    QPointer<ShellViewModel> m_shell;
    std::vector<Task> m_tasks;
    int m_nextId = 1;
    int m_startType = 0;
};
