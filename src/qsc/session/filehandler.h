// Copies a file to the phone or installs a package on it, each request on an
// adb runner of its own. After a successful push the phone is asked to scan
// the target folder, so pictures and videos show up in its gallery.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace qsc {

class AdbProcess;

class FileHandler : public QObject
{
    Q_OBJECT

public:
    enum FILE_HANDLER_RESULT {
        FAR_IS_RUNNING = 0, // reserved; never reported
        FAR_SUCCESS_EXEC = 1,
        FAR_ERROR_EXEC = 2,
    };
    Q_ENUM(FILE_HANDLER_RESULT)

    explicit FileHandler(QObject *parent = nullptr);
    ~FileHandler() override;

    void onPushFileRequest(const QString &serial, const QString &file, const QString &devicePath);
    void onInstallApkRequest(const QString &serial, const QString &apkFile);

    // The phone folder a push lands in: up to and including the last '/'.
    static QString targetFolder(const QString &devicePath);

    // Called when the session ends: each transfer still running is reported as
    // failed now (nobody could take its result later) and left to finish on
    // its own, so that no package is cut off half installed.
    void abandonRunning();

signals:
    void fileHandlerResult(qsc::FileHandler::FILE_HANDLER_RESULT result, bool isApk);
    void mediaScanRequested(const QString &folder);

private:
    struct Running
    {
        QPointer<AdbProcess> runner;
        bool isApk;
    };
    AdbProcess *newRunner(bool isApk);
    void finished(AdbProcess *runner);
    void detachRunning(bool report);

    QList<Running> m_running;
};

} // namespace qsc

Q_DECLARE_METATYPE(qsc::FileHandler::FILE_HANDLER_RESULT)
