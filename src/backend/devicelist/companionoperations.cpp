// The device list view model's script, companion-engine and input-method
// operations on the selected phones. Each is a job of the backend command
// service; its serial lane keeps each phone's commands in order.
#include "datapaths.h"
#include "devicelist/batchreport.h"
#include "devicelist/companionapp.h"
#include "devicelist/companionengineprobe.h"
#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/scriptlines.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "operations/pushinstall.h"
#include "services/adbcommandbridge.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Job tags; the two run-script tags are reused by scriptTags(), whose jobs
// stopAllScriptSelectDevice() cancels by tag.
const QString kShell = QStringLiteral("shell");
const QString kRunScript = QStringLiteral("run-script");
const QString kRunScriptJs = QStringLiteral("run-script-js");

// The plain start of the companion service; callers append --es extras to pass it an action, as
// the script start and stop commands do.
QString startServiceCommand()
{
    return QStringLiteral("am startservice -n ") + companion::kService;
}

// The set-up after an install, also run alone as "grant".
QStringList grantCommands()
{
    const QString &pkg = companion::kPackage;
    return {
        QStringLiteral("dumpsys deviceidle whitelist +") + pkg,
        QStringLiteral("for p in $(dumpsys package %1 | grep -oE 'android.permission\\.[A-Z_]+' | sort -u); do pm "
                       "grant %1 $p; done")
            .arg(pkg),
        QStringLiteral("settings put secure enabled_accessibility_services %1/"
                       "com.stardust.autojs.core.accessibility.AccessibilityService")
            .arg(pkg),
        QStringLiteral("settings put secure accessibility_enabled 1"),
    };
}

// Turns each shell command into the argument list adb receives, e.g. "pm grant x" becomes
// {"shell", "pm grant x"}.
QList<QStringList> shellCommands(const QStringList &commands)
{
    QList<QStringList> all;
    for (const QString &command : commands)
        all << QStringList{kShell, command};
    return all;
}

// One file pushed to `folder` on each phone, under its own name.
QVector<operations::Unit> fileUnits(const QStringList &serials, const QString &path, const QString &folder)
{
    operations::PushPlan plan;
    // The push plan takes file URLs, so the local path is turned into one before the units are
    // built.
    plan.files = QStringList{QUrl::fromLocalFile(path).toString()};
    plan.folder = folder;
    return operations::pushUnits(serials, plan);
}

// The copies pushed to the phones live in a folder of this process only, so
// no other user or program can plant or read them under the fixed names.
QString scriptCopyFolder()
{
    // Static, so every JS run of this process shares one folder, made on first use; if it cannot
    // be made, the empty path makes sendJsScript give up with a read-failure toast.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/varel-scripts-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

int nextScriptNumber()
{
    // Counts up across every JS run of the process, so no two copies in the shared folder get the
    // same name.
    static int counter = 0;
    return ++counter;
}

} // namespace

// Where the install looks for the package; installVarelMirrorSelectDevice() refuses to start when
// no file is there.
QString companion::autoJsEngineApkPath()
{
    return platform::programFilePath(kApkFileName);
}

// Every tag a script job may carry; stopAllScriptSelectDevice() cancels all jobs under each of
// them before it sends the stop action.
QStringList DeviceListViewModelBridge::scriptTags()
{
    return {kRunScript,
            kRunScriptJs,
            QStringLiteral("script-shot"),
            QStringLiteral("script-scan"),
            QStringLiteral("script-scroll"),
            QStringLiteral("script-battery"),
            QStringLiteral("script-openapp"),
            QStringLiteral("script-hello")};
}

// The selected serials, with an error toast when none is selected; callers return on the empty
// list.
QStringList DeviceListViewModelBridge::selectedSerialsOrTip()
{
    const QStringList serials = getSelectedDevicesSerials();
    if (serials.isEmpty())
        emit signalShowToastError(tr("请先选择设备"));
    return serials;
}

// Null when there is no command service; otherwise an unstarted job of one shell command series
// per phone, so a caller can attach a report before starting it.
operations::Job *DeviceListViewModelBridge::shellStepsJob(const QString &tag, const QStringList &serials,
                                                          const QStringList &commands)
{
    if (!m_commands)
        return nullptr;
    return m_commands->createJob(tag, tag, operations::commandSeriesUnits(serials, shellCommands(commands)));
}

void DeviceListViewModelBridge::runShellSteps(const QString &tag, const QStringList &serials,
                                              const QStringList &commands)
{
    if (operations::Job *job = shellStepsJob(tag, serials, commands))
        job->start();
}

// The file must be readable before the selection is checked, so a bad path reports a read failure
// even with no phone selected. A .js suffix, in any case, goes to the companion engine; any other
// file is parsed as adb commands.
void DeviceListViewModelBridge::runScriptSelectDevice(const QString &fileUrl)
{
    const QString path = operations::localPathOf(fileUrl);
    QFile file(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "[script] cannot read" << path << file.errorString();
        emit signalShowToastError(tr("脚本文件读取失败"));
        return;
    }
    const QStringList serials = selectedSerialsOrTip();
    if (serials.isEmpty())
        return;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("js")) {
        // The handle is closed here because sendJsScript opens the file again later, once the
        // probe has answered.
        file.close();
        runJsScript(path, serials);
        return;
    }
    runAdbScript(QString::fromUtf8(file.readAll()), serials);
}

void DeviceListViewModelBridge::runAdbScript(const QString &text, const QStringList &serials)
{
    // The whole file is checked before anything is sent: a script that stops halfway helps no one.
    const scriptlines::Script script = scriptlines::parseAdbScript(text);
    // A nonzero tooLongLine names the first line over the limit, and then nothing at all is sent.
    if (script.tooLongLine > 0) {
        emit signalShowToastError(tr("脚本第 %1 行过长（超过 %2 个字符），未下发任何命令")
                                      .arg(script.tooLongLine)
                                      .arg(scriptlines::kMaxLineLength));
        return;
    }
    if (script.commands.isEmpty()) {
        emit signalShowToastError(tr("脚本中没有可执行的命令"));
        return;
    }
    // Started as is, without a report; the toast counts the script's commands, not commands times
    // phones.
    if (m_commands)
        m_commands->startJob(kRunScript, kRunScript, operations::commandSeriesUnits(serials, script.commands));
    emit signalShowToastInfo(tr("脚本已下发 %1 条命令").arg(script.commands.size()));
}

void DeviceListViewModelBridge::runJsScript(const QString &path, const QStringList &serials)
{
    // The probe is parented to this model and deletes itself after answering, so nothing here
    // keeps hold of it.
    auto *probe = new CompanionEngineProbe(m_commands, serials, this);
    connect(
        probe, &CompanionEngineProbe::finished, this,
        [this, path](const QStringList &installed, const QStringList &asked) {
            // All or nothing: if even one phone lacks the engine or did not answer in time, no
            // phone gets the script; e.g. 3 of 5 installed shows 3/5 and sends nothing.
            if (installed.size() < asked.size()) {
                emit signalShowToastError(
                    tr("部分设备未安装脚本引擎，请先点“安装脚本引擎”(%1/%2)").arg(installed.size()).arg(asked.size()));
                return;
            }
            // `asked` is the selection as it was when the probe started, not the selection at
            // answer time.
            sendJsScript(path, asked);
        });
    probe->start();
}

void DeviceListViewModelBridge::sendJsScript(const QString &path, const QStringList &serials)
{
    if (!m_commands)
        return;
    QFile source(path);
    const QString folder = scriptCopyFolder();
    if (folder.isEmpty() || !source.open(QIODevice::ReadOnly)) {
        emit signalShowToastError(tr("脚本文件读取失败"));
        return;
    }
    // Read once; each phone then gets its own copy of these bytes in the private folder.
    const QByteArray bytes = source.readAll();
    // The folder on every phone first; then, phone by phone, its copy and the start of it.
    QVector<operations::Unit> units =
        operations::commandUnits(serials, {kShell, QStringLiteral("mkdir -p ") + companion::kScriptFolder.chopped(1)});
    // A phone whose copy cannot be written keeps only the mkdir unit, and the others still receive
    // their script.
    for (const QString &serial : serials) {
        // Each phone gets a file name of its own.
        const QString name = QStringLiteral("auto%1.js").arg(nextScriptNumber());
        const QString copyPath = folder + QLatin1Char('/') + name;
        QFile copy(copyPath);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(bytes) != bytes.size()) {
            qWarning() << "[script] cannot copy" << path << "to" << copyPath;
            continue;
        }
        copy.close();
        // Push, then start, appended in this order per phone, so the service is told to run a file
        // that the unit before it put in place; e.g. the first phone of the first run gets
        // auto1.js.
        units << fileUnits({serial}, copyPath, companion::kScriptFolder);
        units << operations::commandUnits(
            {serial}, {kShell, startServiceCommand() + QStringLiteral(" --es action start_script --es data ") +
                                   companion::kScriptFolder + name});
    }
    // Every unit goes out as one job under the run-script-js tag, so a stop cancels the whole
    // batch at once.
    m_commands->startJob(kRunScriptJs, kRunScriptJs, units);
    emit signalShowToastInfo(tr("JS 脚本已下发到设备 Auto.js 引擎执行"));
}

// No selection tip here; with nothing selected, the probe answers at once and the signal carries 0
// and 0.
void DeviceListViewModelBridge::installedAutoJsEngineCount()
{
    const QStringList serials = getSelectedDevicesSerials();
    auto *probe = new CompanionEngineProbe(m_commands, serials, this);
    connect(probe, &CompanionEngineProbe::finished, this,
            [this](const QStringList &installed, const QStringList &asked) {
                emit installedAutoJsEngineCountReady(installed.size(), asked.size());
            });
    probe->start();
}

void DeviceListViewModelBridge::installVarelMirrorSelectDevice()
{
    const QStringList serials = selectedSerialsOrTip();
    if (serials.isEmpty())
        return;
    const QString apk = companion::autoJsEngineApkPath();
    // Checked before anything is sent, since every later step needs the pushed package.
    if (!QFileInfo(apk).isFile()) {
        emit signalShowToastError(tr("脚本引擎文件缺失: VarelMirror.apk"));
        return;
    }
    const QString tag = QStringLiteral("install-engine");
    if (m_commands) {
        // Per phone: install, then the grant set-up, then the service start.
        const QStringList steps =
            QStringList{QStringLiteral("pm install -r /data/local/tmp/") + companion::kApkFileName} + grantCommands() +
            QStringList{startServiceCommand()};
        // The package on every phone, then each set-up command on every phone.
        operations::Job *job = m_commands->createJob(tag, tag,
                                                     fileUnits(serials, apk, QString::fromLatin1(operations::kApkDir)) +
                                                         operations::commandSeriesUnits(serials, shellCommands(steps)));
        // Each phone's outcome once its install has run; the toast below only says it started.
        auto *report = new BatchReport(job, QStringLiteral("Success"), BatchReport::Commands, this);
        // A failure names its serials; e.g. 2 failed of 10 reads 2/10 followed by those two
        // serials.
        connect(report, &BatchReport::finished, this, [this](const QStringList &installed, const QStringList &failed) {
            if (failed.isEmpty()) {
                emit signalShowToastInfo(tr("脚本引擎已安装到 %1 台设备").arg(installed.size()));
            } else {
                emit signalShowToastError(tr("脚本引擎安装失败 %1/%2 台：%3")
                                              .arg(failed.size())
                                              .arg(failed.size() + installed.size())
                                              .arg(failed.join(QStringLiteral(", "))));
            }
        });
        job->start();
    }
    // Shown right away, before any phone has answered; the report's toast follows when the job
    // ends.
    emit signalShowToastInfo(tr("脚本引擎安装中，请稍候（首次安装较慢）"));
}

void DeviceListViewModelBridge::installVarelImeSelectDevice()
{
    // The input method's id lies inside the companion package, so installing it is the same
    // install.
    installVarelMirrorSelectDevice();
}

void DeviceListViewModelBridge::grantVarelMirrorSelectDevice()
{
    const QStringList serials = selectedSerialsOrTip();
    if (serials.isEmpty())
        return;
    // The same set-up the install runs after pm install, sent alone for phones that already have
    // the app.
    runShellSteps(QStringLiteral("grant-engine"), serials, grantCommands());
    emit signalShowToastInfo(tr("脚本引擎授权命令已下发"));
}

void DeviceListViewModelBridge::startVarelMirrorActivitySelectDevice()
{
    const QStringList serials = selectedSerialsOrTip();
    if (serials.isEmpty())
        return;
    runShellSteps(QStringLiteral("start-engine"), serials, {startServiceCommand()});
    emit signalShowToastInfo(tr("脚本引擎服务已启动"));
}

void DeviceListViewModelBridge::uninstallVarelMirrorSelectDevice()
{
    const QStringList serials = selectedSerialsOrTip();
    if (serials.isEmpty())
        return;
    runShellSteps(QStringLiteral("uninstall-engine"), serials, {QStringLiteral("pm uninstall ") + companion::kPackage});
    emit signalShowToastInfo(tr("脚本引擎卸载命令已下发"));
}

void DeviceListViewModelBridge::stopAllScriptSelectDevice()
{
    // Cancelled before the selection check, so every script job stops, on whatever phones it runs,
    // even when none is selected.
    if (m_commands) {
        for (const QString &tag : scriptTags())
            m_commands->cancelAll(tag);
    }
    const QStringList serials = selectedSerialsOrTip();
    if (serials.isEmpty())
        return;
    if (operations::Job *job =
            shellStepsJob(QStringLiteral("stop-script"), serials,
                          {startServiceCommand() + QStringLiteral(" --es action stop_all_script")})) {
        reportBatch(job);
        job->start();
    }
    emit signalShowToastInfo(tr("已停止选中设备上的所有脚本"));
}

// Runs "ime <verb> <id>" with the companion input method on each selected phone; unlike the other
// actions, it returns silently on an empty selection. `toast` is a QT_TR_NOOP literal, marked at
// the caller and translated here.
void DeviceListViewModelBridge::runImeCommand(const QString &tag, const QString &verb, const char *toast)
{
    const QStringList serials = getSelectedDevicesSerials();
    if (serials.isEmpty())
        return;
    if (m_commands) {
        operations::Job *job = m_commands->createJob(
            tag, tag, operations::commandUnits(serials, {kShell, QStringLiteral("ime"), verb, companion::kImeId}));
        reportBatch(job);
        job->start();
    }
    emit signalShowToastInfo(tr(toast));
}

void DeviceListViewModelBridge::reportBatch(operations::Job *job, bool pushes)
{
    // `pushes` picks how BatchReport judges each phone; the job's tag is captured by value when
    // the report is made, for the batchFinished signal.
    auto *report = new BatchReport(job, QString(), pushes ? BatchReport::Pushes : BatchReport::Commands, this);
    connect(report, &BatchReport::finished, this,
            [this, tag = job->tag()](const QStringList &succeeded, const QStringList &failed) {
                emit batchFinished(tag, int(succeeded.size()), int(failed.size()));
            });
}

void DeviceListViewModelBridge::enableAdbKeyboardSelectDevice(bool enable)
{
    runImeCommand(enable ? QStringLiteral("ime-enable") : QStringLiteral("ime-disable"),
                  enable ? QStringLiteral("enable") : QStringLiteral("disable"),
                  enable ? QT_TR_NOOP("已启用 ADB 键盘") : QT_TR_NOOP("已禁用 ADB 键盘"));
}

void DeviceListViewModelBridge::switchAdbKeyboardSelectDevice()
{
    runImeCommand(QStringLiteral("ime-select"), QStringLiteral("set"), QT_TR_NOOP("已将 ADB 键盘设为默认"));
}

// Tags differ by direction, so batchFinished tells an enable from a disable.
void DeviceListViewModelBridge::enableVarelImeSelectDevice(bool enable)
{
    runImeCommand(enable ? QStringLiteral("varel-ime-enable") : QStringLiteral("varel-ime-disable"),
                  enable ? QStringLiteral("enable") : QStringLiteral("disable"),
                  enable ? QT_TR_NOOP("已启用Varel输入法") : QT_TR_NOOP("已禁用Varel输入法"));
}

void DeviceListViewModelBridge::switchVarelImeSelectDevice()
{
    runImeCommand(QStringLiteral("varel-ime-set"), QStringLiteral("set"), QT_TR_NOOP("已将Varel输入法设为默认"));
}
