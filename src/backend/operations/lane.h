// Where the steps of jobs wait for their turn: a serial lane runs one adb
// process at a time, first come first served across all its jobs (a step
// that follows another of its unit goes to the back); the parallel lane
// runs every step at once up to its capacity. A place is given back only
// when the step's child has ended. User-interface thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQueue>

namespace operations {

class Job;

class Lane : public QObject
{
    Q_OBJECT

public:
    explicit Lane(int capacity, QObject *parent = nullptr);

    int capacity() const { return m_capacity; }
    int busy() const { return m_busy; }
    int waiting() const { return m_waiting.size(); }

    void request(Job *job, int unit);
    // Drops the waiting steps of `job`; their number.
    int drop(Job *job);
    // A place taken by a step is free again.
    void release();

private:
    struct Request
    {
        QPointer<Job> job;
        int unit = 0;
    };
    void grant();

    const int m_capacity;
    int m_busy = 0;
    bool m_granting = false;
    QQueue<Request> m_waiting;
};

} // namespace operations
