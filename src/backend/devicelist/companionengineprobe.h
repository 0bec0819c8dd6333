// Asks every phone at once whether the companion app is installed, as a job
// in the command service's parallel lane, so the user-interface thread never
// waits: the answer arrives as one signal. A phone that does not answer in
// time counts as not having it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class AdbCommandBridge;
namespace operations {
class Job;
}

class CompanionEngineProbe : public QObject
{
    Q_OBJECT

public:
    // The installed test's own 4 s plus the time adb takes to start.
    static constexpr int kTimeoutMs = 7000;

    CompanionEngineProbe(AdbCommandBridge *commands, const QStringList &serials, QObject *parent = nullptr);
    // Starts the tests; finished() follows once every phone answered or the time ran out.
    void start();
    QString tag() const { return m_tag; }

signals:
    // `installed` in the order of `serials`; the probe deletes itself afterwards.
    void finished(const QStringList &installed, const QStringList &serials);

private:
    void finish();

    QPointer<AdbCommandBridge> m_commands;
    QPointer<operations::Job> m_job;
    QStringList m_serials;
    QStringList m_installed;
    QString m_tag;
    QTimer m_timeout;
    bool m_done = false;
};
