#pragma once
// The phonesim process: its phones, the event log, the shared replay store and
// the control input on stdin.

#include "encoder.h"
#include "eventlog.h"
#include "options.h"

#include <QList>
#include <QObject>
#include <memory>

class Phone;
class QSocketNotifier;

class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(const SimOptions &options, QObject *parent = nullptr);
    ~Simulator() override;

    bool start(QString *error);
    const SimOptions &options() const { return m_opt; }
    EventLog &eventLog() { return m_log; }
    ReplayStore *replayStore() const { return m_replay.get(); }
    QList<Phone *> phones() const { return m_phones; }
    // One control line (see --help); returns false with *error on a bad line.
    bool handleCommand(const QString &line, QString *error);

private:
    void onStdin();
    void onControlClient();
    void handleLines(QByteArray *buf);
    QString wlanAddress(int index) const;

    SimOptions m_opt;
    EventLog m_log;
    std::unique_ptr<ReplayStore> m_replay;
    QList<Phone *> m_phones;
    QSocketNotifier *m_stdin = nullptr;
    QByteArray m_stdinBuf;
    class QTcpServer *m_control = nullptr;
};
