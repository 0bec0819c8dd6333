/*
 * Builds and starts one log-collection run. collectLogs drops empty and repeated serials, makes a
 * fresh time-stamped folder, and hands the units of collectUnits to the operations core on its
 * parallel lane. Each unit holds one phone's steps in order: dump logcat to a run-named file on
 * the phone, pull it into the folder, delete it, then, when asked, write a bug report.
 */
#include "logs/logcollection.h"

#include "configtable.h"
#include "operations/job.h"
#include "operations/operations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace logs {

QString logFolder()
{
    const QString chosen = config::value<QString>(config::Key::LogFolder).trimmed();
    if (!chosen.isEmpty())
        return QDir::cleanPath(chosen);
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).filePath(QStringLiteral("VarelLogs"));
}

QString fileNameFor(const QString &serial)
{
    // Each character outside letters, digits, dot, underscore and hyphen becomes an underscore;
    // only an empty serial falls back to "phone".
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString name = serial;
    name.replace(unsafe, QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("phone") : name;
}

QVector<operations::Unit> collectUnits(const QStringList &serials, const QString &folder, const QString &runId,
                                       bool bugReport)
{
    const QDir dir(folder);
    // The run id keeps two runs on the same phone from writing or removing each other's dump file.
    const QString onPhone = QStringLiteral("/data/local/tmp/varel-logcat-%1.txt").arg(runId);
    QVector<operations::Unit> units;
    int index = 0;
    for (const QString &serial : serials) {
        operations::Unit unit;
        unit.serial = serial;
        unit.index = ++index;
        unit.total = serials.size();
        const QString local = dir.filePath(fileNameFor(serial) + QStringLiteral(".logcat.txt"));
        operations::Step dump;
        // The dump is written on the phone and pulled: adb's pull keeps the
        // bytes as they are, and a large log never sits in the job's output.
        dump.args = QStringList{QStringLiteral("shell"), QStringLiteral("logcat -d > '%1'").arg(onPhone)};
        dump.label = QStringLiteral("logcat");
        operations::Step pull;
        pull.args = QStringList{QStringLiteral("pull"), onPhone, local};
        pull.label = QFileInfo(local).fileName();
        operations::Step remove;
        remove.args = QStringList{QStringLiteral("shell"), QStringLiteral("rm -f '%1'").arg(onPhone)};
        remove.label = QStringLiteral("rm");
        unit.steps << dump << pull << remove;
        if (bugReport) {
            operations::Step report;
            report.args = QStringList{QStringLiteral("bugreport"),
                                      dir.filePath(fileNameFor(serial) + QStringLiteral(".bugreport.zip"))};
            report.label = QStringLiteral("bugreport");
            unit.steps << report;
        }
        units << unit;
    }
    return units;
}

Collection collectLogs(operations::Operations *ops, const QStringList &serials, const QString &root, bool bugReport)
{
    Collection c;
    QStringList phones;
    // Keeps the first of repeated serials and drops empty ones: ["a", "", "a", "b"] gives ["a",
    // "b"].
    for (const QString &s : serials)
        if (!s.isEmpty() && !phones.contains(s))
            phones << s;
    if (phones.isEmpty()) {
        c.error = QObject::tr("没有选中设备");
        return c;
    }
    const QString base = root.isEmpty() ? logFolder() : root;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString folder = QDir(base).filePath(QStringLiteral("logs-") + stamp);
    // If logs-<stamp> exists, as for two runs in the same second, logs-<stamp>-2 is tried, then -3
    // and so on.
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = QDir(base).filePath(QStringLiteral("logs-%1-%2").arg(stamp).arg(n));
    if (!QDir().mkpath(folder)) {
        c.error = QObject::tr("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder));
        return c;
    }
    c.folder = folder;
    // mid(5) strips "logs-", so logs-<stamp>-2 gives <stamp>-2. The current milliseconds modulo
    // 100000 are appended so that runs under folders with the same name still get different files
    // on the phone.
    const QString runId = QFileInfo(folder).fileName().mid(5) + QLatin1Char('-') +
                          QString::number(QDateTime::currentMSecsSinceEpoch() % 100000);
    c.job = ops->create(QStringLiteral("collect-logs"), collectUnits(phones, folder, runId, bugReport),
                        ops->parallelLane());
    // The job is started here, so callers receive it already running.
    c.job->start();
    return c;
}

} // namespace logs
