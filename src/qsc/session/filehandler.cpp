/*
 * Runs each push or install on an AdbProcess of its own, tracked in m_running with its kind until
 * a result arrives. Each result handler skips the started notice, emits one fileHandlerResult
 * (plus a media scan after a successful push), then finished() drops the runner and schedules its
 * deletion. When the session ends, detachRunning unparents each runner still running so it
 * outlives this handler and frees itself on completion.
 */
#include "session/filehandler.h"

#include "adbprocess.h"

#include <QDebug>

namespace qsc {

FileHandler::FileHandler(QObject *parent)
    : QObject(parent)
{
}

FileHandler::~FileHandler()
{
    // Too late to report anything: the session is being destroyed.
    detachRunning(false);
}

AdbProcess *FileHandler::newRunner(bool isApk)
{
    auto *runner = new AdbProcess(this);
    m_running.append({runner, isApk});
    return runner;
}

void FileHandler::finished(AdbProcess *runner)
{
    // Removes every entry for this runner; the i-- keeps the index on the element that slid into
    // the removed slot.
    for (int i = 0; i < m_running.size(); ++i) {
        if (m_running.at(i).runner == runner)
            m_running.removeAt(i--);
    }
    // A crash is reported twice (error, then exit); one result per request.
    runner->disconnect(this);
    // Deleted later, not now, because finished runs inside the runner's own signal.
    runner->deleteLater();
}

void FileHandler::abandonRunning()
{
    detachRunning(true);
}

void FileHandler::detachRunning(bool report)
{
    // Works on a copy and empties the list first, so the loop walks a fixed set.
    const QList<Running> running = m_running;
    m_running.clear();
    for (const Running &r : running) {
        AdbProcess *runner = r.runner;
        // Skips runners already deleted (the QPointer is null) and those no longer running.
        if (!runner || !runner->isRuning())
            continue;
        runner->disconnect(this);
        // Unparented so that destroying this handler does not delete a process still at work; the
        // lambda below frees it instead.
        runner->setParent(nullptr);
        const QString what = r.isApk ? QStringLiteral("install") : QStringLiteral("file transfer");
        qWarning().noquote() << what << "still running when its session ended: reported as failed, left to finish";
        connect(runner, &AdbProcess::adbProcessResult, runner, [runner, what](AdbProcess::ADB_EXEC_RESULT result) {
            if (result == AdbProcess::RESULT_STARTED)
                return;
            qInfo().noquote() << what << "that outlived its session"
                              << (result == AdbProcess::RESULT_EXEC_SUCCESS ? "completed" : "failed");
            runner->disconnect();
            runner->deleteLater();
        });
        if (report)
            emit fileHandlerResult(FAR_ERROR_EXEC, r.isApk);
    }
}

QString FileHandler::targetFolder(const QString &devicePath)
{
    const int slash = devicePath.lastIndexOf(QLatin1Char('/'));
    // For example "/sdcard/Download/a.jpg" gives "/sdcard/Download/"; a path with no slash comes
    // back whole.
    return slash < 0 ? devicePath : devicePath.left(slash + 1);
}

void FileHandler::onPushFileRequest(const QString &serial, const QString &file, const QString &devicePath)
{
    const QString folder = targetFolder(devicePath);
    AdbProcess *runner = newRunner(false);
    connect(runner, &AdbProcess::adbProcessResult, this, [this, runner, folder](AdbProcess::ADB_EXEC_RESULT result) {
        if (result == AdbProcess::RESULT_STARTED)
            return;
        if (result == AdbProcess::RESULT_EXEC_SUCCESS) {
            emit fileHandlerResult(FAR_SUCCESS_EXEC, false);
            // An empty devicePath yields an empty folder, and then no scan is requested.
            if (!folder.isEmpty())
                emit mediaScanRequested(folder);
        } else {
            emit fileHandlerResult(FAR_ERROR_EXEC, false);
        }
        finished(runner);
    });
    runner->push(serial, file, devicePath);
}

void FileHandler::onInstallApkRequest(const QString &serial, const QString &apkFile)
{
    AdbProcess *runner = newRunner(true);
    connect(runner, &AdbProcess::adbProcessResult, this, [this, runner](AdbProcess::ADB_EXEC_RESULT result) {
        if (result == AdbProcess::RESULT_STARTED)
            return;
        emit fileHandlerResult(result == AdbProcess::RESULT_EXEC_SUCCESS ? FAR_SUCCESS_EXEC : FAR_ERROR_EXEC, true);
        finished(runner);
    });
    runner->install(serial, apkFile);
}

} // namespace qsc
