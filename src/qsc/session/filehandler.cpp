#include "session/filehandler.h"

#include "adbprocess.h"

namespace qsc {

FileHandler::FileHandler(QObject *parent)
    : QObject(parent)
{
}

QString FileHandler::targetFolder(const QString &devicePath)
{
    const int slash = devicePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? devicePath : devicePath.left(slash + 1);
}

void FileHandler::onPushFileRequest(const QString &serial, const QString &file, const QString &devicePath)
{
    const QString folder = targetFolder(devicePath);
    auto *runner = new AdbProcess(this);
    connect(runner, &AdbProcess::adbProcessResult, this, [this, runner, folder](AdbProcess::ADB_EXEC_RESULT result) {
        if (result == AdbProcess::RESULT_STARTED)
            return;
        if (result == AdbProcess::RESULT_EXEC_SUCCESS) {
            emit fileHandlerResult(FAR_SUCCESS_EXEC, false);
            if (!folder.isEmpty())
                emit mediaScanRequested(folder);
        } else {
            emit fileHandlerResult(FAR_ERROR_EXEC, false);
        }
        // A crash is reported twice (error, then exit); one result per request.
        runner->disconnect(this);
        runner->deleteLater();
    });
    runner->push(serial, file, devicePath);
}

void FileHandler::onInstallApkRequest(const QString &serial, const QString &apkFile)
{
    auto *runner = new AdbProcess(this);
    connect(runner, &AdbProcess::adbProcessResult, this, [this, runner](AdbProcess::ADB_EXEC_RESULT result) {
        if (result == AdbProcess::RESULT_STARTED)
            return;
        emit fileHandlerResult(result == AdbProcess::RESULT_EXEC_SUCCESS ? FAR_SUCCESS_EXEC : FAR_ERROR_EXEC, true);
        runner->disconnect(this);
        runner->deleteLater();
    });
    runner->install(serial, apkFile);
}

} // namespace qsc
