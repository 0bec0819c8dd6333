// AdbProcessImpl: the child process behind qsc::AdbProcess. It captures both
// output streams (the last 65536 characters of each), resolves where adb lives
// and turns the process's events into result codes.
#pragma once

#include "adbprocess.h"

#include "childprocess.h"

namespace qsc {

class AdbProcessImpl : public platform::ChildProcess
{
    Q_OBJECT
public:
    static constexpr int kMaxCapturedChars = 65536;

    explicit AdbProcessImpl(QObject *parent = nullptr);
    ~AdbProcessImpl() override;

    // `serial` is a device id (see adbprocesstarget.h): a device of another
    // adb server gets "-H host -P port" before its "-s serial".
    void execute(const QString &serial, const QStringList &args);
    // Gives up on `impl`: its command is killed and reports nothing more, and
    // the object deletes itself once the child has ended (at the latest with
    // the application). Nobody waits for that end.
    static void abandon(AdbProcessImpl *impl);
    QString getStdOut() const { return m_standardOutput; }
    QString getErrorOut() const { return m_errorOutput; }

    // Cached while the file found stays in place; empty (and searched again
    // next time) when not found.
    static QString getAdbPath();
    // The same search without the cache: "VRSCRCPY_ADB_PATH", the override, the
    // program folder, then PATH.
    static QString findAdbPath();
    static void setAdbPathOverride(const QString &path);
    // True when an error-output chunk names a real problem (logged as a warning).
    static bool looksLikeError(const QString &chunk);

signals:
    void adbProcessImplResult(qsc::AdbProcess::ADB_EXEC_RESULT processResult);

private:
    void onReadyReadStandardOutput();
    void onReadyReadStandardError();
    static void appendCapped(QString &capture, const QString &chunk);

    QString m_standardOutput;
    QString m_errorOutput;
    bool m_silenced = false;
};

} // namespace qsc
