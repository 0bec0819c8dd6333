// One batch operation on a set of phones, as its caller holds it: an id,
// the target phones, each phone's state and outcome text (a BatchResultModel
// row), progress over every step, and cancel. Its units run through a lane;
// a phone that leaves midway fails its step with adb's own words and the
// rest goes on. Windows, menus and outside callers all hold jobs, never tags.
// User-interface thread only.
#pragma once

#include "operations/lane.h"
#include "operations/step.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class BatchResultModel;
class DeviceListModel;

namespace operations {

class Lane;
class StepRunner;

class Job : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QStringList targets READ targets CONSTANT)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    // 0 … 1 over every step of the job, moving within a push.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QObject *results READ results CONSTANT)

public:
    enum State { Created, Running, Finished, Cancelled };
    Q_ENUM(State)

    // Made by Operations::create; start() runs it.
    Job(const QString &id, const QString &kind, const QString &tag, const QVector<Unit> &units, Lane *lane,
        const QString &adbPath, DeviceListModel *devices, QObject *parent = nullptr);
    ~Job() override;

    QString id() const { return m_id; }
    QString kind() const { return m_kind; }
    // The command service's tag its results carry; empty for jobs of other callers.
    QString tag() const { return m_tag; }
    QStringList targets() const { return m_targets; }
    int state() const { return m_state; }
    bool running() const { return m_state == Created || m_state == Running; }
    bool ended() const { return !running(); }
    double progress() const { return m_progress; }
    QObject *results() const;
    BatchResultModel *resultModel() const { return m_results; }
    Lane *lane() const { return m_lane; }
    int unitCount() const { return m_units.size(); }
    const Unit &unit(int index) const { return m_units.at(index).unit; }

    // Hands every unit's first step to the lane, in unit order. A job without
    // units ends here.
    void start();
    // Drops what waits, stops what runs (no late answer is taken), and marks
    // the phones not yet done as cancelled.
    Q_INVOKABLE void cancel();

    // The command service's own cancels: waiting steps dropped, or running
    // ones stopped (reported as failed when `report`); the units ended silently.
    QList<int> dropWaiting();
    QList<int> stopRunning(bool report);

    // Called by the lane when the unit's next step may run.
    void runStep(int unit);

    // What a failed step says about itself: a push's error lines, else its text.
    static QString failureText(const Step &step, const QString &output);

signals:
    void stateChanged();
    void progressChanged();
    // A step joined the lane's queue.
    void stepRequested(int unit, const operations::Step &step);
    void stepProgress(int unit, const operations::Step &step, int percent);
    // A reported step ended, before the unit's next step is asked for.
    void stepFinished(int unit, const operations::Step &step, const QString &output, bool success);
    // A unit that ended without a word (dropped, or stopped unreported).
    void unitDropped(int unit);
    void unitFinished(int unit, bool success, const QString &text);
    void phoneFinished(const QString &serial, bool success, const QString &text);
    void finished();

private:
    struct UnitRun
    {
        Unit unit;
        int next = 0; // index of the step that runs or waits
        StepRunner *runner = nullptr;
        bool waiting = false;
        bool done = false;
        double fraction = 0; // of the running push
    };
    struct Phone
    {
        int unitsLeft = 0;
        bool failed = false;
    };

    void request(int unit);
    void onStepFinished(int unit, const QString &output, bool success);
    void endUnit(int unit, bool success, const QString &text);
    void dropUnit(int unit);
    void stepsDone(int count);
    void updateProgress();
    void finish(State state);

    const QString m_id;
    const QString m_kind;
    const QString m_tag;
    const QString m_adbPath;
    QPointer<Lane> m_lane;
    QVector<UnitRun> m_units;
    QStringList m_targets;
    QHash<QString, Phone> m_phones;
    BatchResultModel *m_results;
    int m_state = Created;
    int m_totalSteps = 0;
    int m_stepsDone = 0;
    int m_unitsLeft = 0;
    bool m_cancelled = false;
    double m_progress = 0;
};

} // namespace operations
