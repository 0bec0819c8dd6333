// Runs one step in an adb process of its own and reports it once: its text
// (standard output, then error output; a push without adb's progress lines)
// and whether it worked. Never waits on the child: a killed step reports at
// once and `released` follows when the child has really ended, which is when
// a serial lane may start its next command. User-interface thread only.
#pragma once

#include "operations/step.h"

#include <QObject>
#include <QProcess>

namespace platform {
class ChildProcess;
}
class QTimer;

namespace operations {

class StepRunner : public QObject
{
    Q_OBJECT

public:
    StepRunner(const QString &serial, const Step &step, QObject *parent = nullptr);
    ~StepRunner() override;

    void start(const QString &adbPath);
    // Ends the step now: reported as failed with what it printed so far when
    // `report`, else silently. The child is killed, never waited for.
    void stop(bool report);
    bool reported() const { return m_reported; }
    const Step &step() const { return m_step; }
    const QString &serial() const { return m_serial; }

    // The text of `adb push` run on a terminal without its progress lines,
    // carriage returns and cursor codes.
    static QString pushOutputText(const QString &terminalText);
    // Whether `output` of a step that ended with `exitOk` counts as done.
    static bool accepted(Accept accept, bool exitOk, const QString &output);

signals:
    // A push's own progress report, percent of its file (only on a terminal).
    void progress(int percent);
    void finished(const QString &output, bool success);
    // The child has ended (or never started); emitted once, after finished.
    void released();

private:
    void onOutput();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void takeOutput();
    void report(bool exitOk);
    void release();

    const QString m_serial;
    const Step m_step;
    platform::ChildProcess *m_process;
    QTimer *m_limit = nullptr;
    QString m_output;
    QByteArray m_pushBytes; // a running push's standard output so far (undecoded)
    int m_pushScanned = 0;  // of m_pushBytes, searched for progress reports
    int m_percent = -1;
    bool m_reported = false;
    bool m_released = false;
};

} // namespace operations
