// qsc::AdbProcess: runs one adb command at a time as a child process and
// reports its course as a small result code. The process itself lives in
// AdbProcessImpl; this wrapper owns it and forwards every operation.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace qsc {

class AdbProcessImpl;

class AdbProcess : public QObject
{
    Q_OBJECT
public:
    enum ADB_EXEC_RESULT {
        RESULT_STARTED = 0,       // the child process has started
        RESULT_PROCESS_ERROR = 1, // crash, time-out, read/write or unknown error
        RESULT_EXEC_SUCCESS = 2,  // normal exit with code 0
        RESULT_EXEC_ERROR = 3,    // non-zero exit code or crash exit
        RESULT_START_FAILED = 4,  // could not be started (adb missing)
    };
    Q_ENUM(ADB_EXEC_RESULT)

    explicit AdbProcess(QObject *parent = nullptr);
    ~AdbProcess() override;

    // `serial` is a device id (adbprocesstarget.h): a phone of another adb
    // server is reached through that server. An empty serial passes no "-s":
    // adb then talks to its only device.
    void execute(const QString &serial, const QStringList &args);
    void setShowTouchesEnabled(const QString &serial, bool enable);
    void forward(const QString &serial, quint16 localPort, const QString &deviceSocketName);
    void forwardRemove(const QString &serial, quint16 localPort);
    void reverse(const QString &serial, const QString &deviceSocketName, quint16 localPort);
    void reverseRemove(const QString &serial, const QString &deviceSocketName);
    void push(const QString &serial, const QString &local, const QString &remote);
    void install(const QString &serial, const QString &local);
    void removePath(const QString &serial, const QString &path);

    bool isRuning() const;
    // Kills the running command without waiting for its end: a killed
    // command reports no further result, and the runner can start the next
    // one at once.
    void kill();
    QStringList arguments() const;
    QString getStdOut() const;
    QString getErrorOut() const;

    // Override of the adb location, tried after "VRSCRCPY_ADB_PATH".
    static void setAdbPath(const QString &path);

signals:
    void adbProcessResult(qsc::AdbProcess::ADB_EXEC_RESULT processResult);

private:
    void newImpl();

    AdbProcessImpl *m_impl = nullptr;
    QStringList m_killedArguments; // of the command kill() ended, until the next one
};

} // namespace qsc

Q_DECLARE_METATYPE(qsc::AdbProcess::ADB_EXEC_RESULT)
