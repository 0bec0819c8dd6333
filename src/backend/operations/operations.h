// The operations core: every batch operation on phones is a Job made here,
// whoever asks for it (a window, a menu, the command service's tagged calls,
// an outside caller). It owns the lanes the jobs' steps queue in and keeps
// the jobs, finished ones for a while, so that a caller that is not a window
// can look a job up by its id. User-interface thread only.
#pragma once

#include "operations/step.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class DeviceListModel;

namespace operations {

class Job;
class Lane;

class Operations : public QObject
{
    Q_OBJECT

public:
    // Finished jobs kept for lookup; older ones go.
    static constexpr int kKeepFinished = 200;

    // `devices` gives the result rows their phones' numbers and names; may be null.
    explicit Operations(DeviceListModel *devices = nullptr, QObject *parent = nullptr);

    // A lane of phones, made on first use: each phone's steps one at a time,
    // in order; phonesAtOnce() phones at the same time.
    Lane *serialLane(const QString &name);
    // The setting "Phones worked on at once" (1 … 64), or what
    // setPhonesAtOnce gave; read each time a lane gives a place.
    int phonesAtOnce() const;
    // Overrides the setting for this object's lanes (0: the setting again).
    void setPhonesAtOnce(int phones);
    // The setting changed: waiting steps that now fit start.
    void wakeLanes();
    static int boundedPhonesAtOnce(int phones);
    // One lane for steps that run side by side.
    Lane *parallelLane() const { return m_parallel; }

    // A job of `kind` over `units`, not started yet: the caller connects to
    // it, then calls its start(). Jobs belong to this object.
    Job *create(const QString &kind, const QVector<Unit> &units, Lane *lane, const QString &tag = QString());

    QList<Job *> jobs() const;
    Job *job(const QString &id) const;

    // The adb every step runs (the same lookup as the scanner's and the sessions').
    static QString adbPath();

signals:
    void jobCreated(operations::Job *job);
    void jobFinished(operations::Job *job);

private:
    void onFinished(Job *job);

    DeviceListModel *m_devices;
    Lane *m_parallel;
    QHash<QString, Lane *> m_serialLanes;
    QList<QPointer<Job>> m_jobs;
    QList<QPointer<Job>> m_finished;
    quint64 m_nextId = 1;
    int m_phonesAtOnce = 0;
};

} // namespace operations
