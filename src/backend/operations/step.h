// One adb command of a job, for one phone: a command line or a file push,
// the rule that says whether it worked, and optionally the step that follows
// from its answer (an app's launch after its launch activity was resolved).
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace operations {

enum class Accept {
    ExitZero,    // adb and the phone's command ended with status 0
    SaysSuccess, // also "Success" in the output: a package manager's only word for an install
};

struct Step
{
    QStringList args; // after the phone's own "-s …"; unused by pushes
    bool push = false;
    QString localPath;  // pushes
    QString remotePath; // pushes: the full path on the phone
    Accept accept = Accept::ExitZero;
    // Names the step in the phone's failure text ("photo.jpg: …"); may be empty.
    QString label;
    // A helper step (a resolve) whose own answer is no outcome of the phone.
    bool reported = true;
    int timeoutMs = 0; // 0: no limit of its own
    // Tag its results carry through the command service's signals; empty: the job's.
    QString tag;
    // The step that follows, made from this one's answer; the unit ends when it is empty.
    std::function<Step(const QString &output, bool success)> then;
    // Work done inside the console instead of an adb command (a recording's
    // start or stop): it calls `done` once, with its outcome text.
    using Done = std::function<void(const QString &output, bool success)>;
    std::function<void(const QString &serial, const Done &done)> local;

    // The whole adb argument list for `serial` (no "-s" when empty).
    QStringList commandLine(const QString &serial) const;
};

// One phone's share of a job: its steps in order. A failed step ends the
// unit; a phone may have several units (one a file of a push).
struct Unit
{
    QString serial;
    QVector<Step> steps;
    // 1-based place in the caller's batch and its size, as the command
    // service's signals report them (a push: the file's place in the list).
    int index = 0;
    int total = 0;
};

} // namespace operations
