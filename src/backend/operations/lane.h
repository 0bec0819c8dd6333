// Where the steps of jobs wait for their turn. A lane of phones gives each
// phone its own queue: a phone runs one step at a time, in the order asked
// for across all the lane's jobs, and different phones run side by side up to
// the lane's capacity (at 1: one adb process at a time, first come first
// served). A step aimed at no phone runs alone, in its place in that order.
// The parallel lane runs every step at once up to its capacity. A place is
// given back only when the step's child has ended. User-interface thread only.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQueue>

#include <functional>

namespace operations {

class Job;

class Lane : public QObject
{
    Q_OBJECT

public:
    // Every step for itself, `capacity` at once.
    explicit Lane(int capacity, QObject *parent = nullptr);
    // A lane of phones whose number at once `capacity` gives, asked anew
    // each time a place may be given (a setting the user changes meanwhile).
    explicit Lane(std::function<int()> capacity, QObject *parent = nullptr);

    int capacity() const;
    bool perPhone() const { return bool(m_capacityOf); }
    int busy() const { return m_busy; }
    int waiting() const { return m_waiting.size(); }

    void request(Job *job, int unit);
    // Drops the waiting steps of `job`; their number.
    int drop(Job *job);
    // The place taken by a step of `phone` is free again.
    void release(const QString &phone);
    // The capacity may have grown: waiting steps that now fit start.
    void wake() { grant(); }

private:
    struct Request
    {
        QPointer<Job> job;
        int unit = 0;
        QString phone;
    };
    void grant();
    // Takes the next request that may run now off the queue.
    bool takeNext(Request *next);

    const int m_capacity;
    const std::function<int()> m_capacityOf;
    int m_busy = 0;
    bool m_granting = false;
    bool m_alone = false;          // a step aimed at no phone runs
    QHash<QString, int> m_running; // phones with a step that runs (a lane of phones)
    QQueue<Request> m_waiting;
};

} // namespace operations
