/*
 * Holds the shell command table as a list model. The twelve built-in commands from kBuiltIns get
 * ids 1 to 12 at construction, and commands added later take ids from 13 up. Views read rows
 * through the three roles, or the whole table as plain maps through commandList. Every add, remove
 * or move emits commandListChanged after the model's row signals. execShell turns a typed command
 * into adb arguments with splitCommand, runs it as one job over the given serials, and reports
 * each phone's answer as one line built by resultMessage.
 */
#include "operator/shellviewmodel.h"

#include "online/onlinebuiltins.h"
#include "operations/commandunits.h"
#include "operations/job.h"
#include "services.h"
#include "services/adbcommandbridge.h"

#include <QRegularExpression>

// The tag every job started by execShell runs under on the command service.
const char ShellViewModel::kExecTag[] = "shell-exec";

namespace {

// Names are source texts; the documents translate them when shown (context "ShellViewModel").
struct BuiltIn
{
    const char *name;
    const char *cmd;
};
// Order matters here: the constructor numbers entries from 1 in this order, so the seventh is the
// browser command and the eighth the screenshot, matching BrowserCommandId and
// ScreenshotCommandId.
constexpr BuiltIn kBuiltIns[] = {
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open Douyin"),
     "monkey -p com.ss.android.ugc.aweme -c android.intent.category.LAUNCHER 1"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open Xiaohongshu"),
     "monkey -p com.xingin.xhs -c android.intent.category.LAUNCHER 1"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open WeChat"),
     "monkey -p com.tencent.mm -c android.intent.category.LAUNCHER 1"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open Xianyu"),
     "monkey -p com.taobao.idlefish -c android.intent.category.LAUNCHER 1"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open Varel Pelo"),
     "monkey -p com.morlint.pelo -c android.intent.category.LAUNCHER 1"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open Varel Brantoke"),
     "monkey -p com.morlint.brantoke -c android.intent.category.LAUNCHER 1"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Open browser"),
     "input keyevent 3 && am start -a android.intent.action.VIEW -d "},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Screenshot"), "screencap -p /sdcard/DCIM/Camera/screenshot.png"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Swipe up"), "input swipe 360 740 360 156"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Swipe down"), "input swipe 360 156 360 740"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Swipe left"), "input swipe 560 480 160 480"},
    {QT_TRANSLATE_NOOP("ShellViewModel", "Swipe right"), "input swipe 160 480 560 480"},
};

} // namespace

ShellViewModel::ShellViewModel(QObject *parent)
    : ShellViewModel(backend::documentAdbCommandBridge(), online::browserPageUrl(), parent)
{
}

ShellViewModel::ShellViewModel(AdbCommandBridge *commands, const QString &browserUrl, QObject *parent)
    : QAbstractListModel(parent)
    , m_commandService(commands)
    , m_browserUrl(browserUrl)
{
    int id = 0;
    for (const BuiltIn &b : kBuiltIns) {
        QString cmd = QString::fromLatin1(b.cmd);
        // id is incremented before the comparison, so entries get ids 1 to 12 and only entry 7
        // gets the browser page address appended after its trailing "-d ".
        if (++id == BrowserCommandId)
            cmd += browserUrl;
        m_commands.append({id, QString::fromLatin1(b.name), cmd});
    }
}

int ShellViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_commands.size();
}

QVariant ShellViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_commands.size())
        return {};
    const Command &c = m_commands.at(index.row());
    // Roles outside the three fall out of the switch to the empty variant below.
    switch (ShellCmdRole(role)) {
    case ShellCmdRole::ShellIdRole:
        return c.id;
    case ShellCmdRole::ShellNameRole:
        return c.name;
    case ShellCmdRole::ShellCmdRole:
        return c.cmd;
    }
    return {};
}

QHash<int, QByteArray> ShellViewModel::roleNames() const
{
    return {{int(ShellCmdRole::ShellIdRole), "shellId"},
            {int(ShellCmdRole::ShellNameRole), "shellName"},
            {int(ShellCmdRole::ShellCmdRole), "shellCmd"}};
}

QVariantList ShellViewModel::commandList() const
{
    QVariantList out;
    for (int row = 0; row < m_commands.size(); ++row)
        out << findCmd(m_commands.at(row).id);
    return out;
}

int ShellViewModel::rowOf(int id) const
{
    for (int row = 0; row < m_commands.size(); ++row) {
        if (m_commands.at(row).id == id)
            return row;
    }
    return -1;
}

// Ids come from m_nextId, which starts at FirstUserId and only grows, so an id freed by
// removeShellCmd is never handed out again.
int ShellViewModel::addShellCmd(const QString &name, const QString &cmd)
{
    if (name.isEmpty() || cmd.isEmpty())
        return -1;
    const int row = m_commands.size();
    beginInsertRows({}, row, row);
    m_commands.append({m_nextId++, name, cmd});
    endInsertRows();
    emit commandListChanged();
    return m_commands.last().id;
}

void ShellViewModel::removeShellCmd(int id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_commands.removeAt(row);
    endRemoveRows();
    emit commandListChanged();
}

void ShellViewModel::moveShellCmd(int from, int to)
{
    const int n = m_commands.size();
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    // The model's destination is the row the item goes before, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // For example, moving row 1 to row 3 tells the model destination 4, and QVector::move then
    // leaves the item at index 3; moving row 3 to row 1 gives destination 1.
    m_commands.move(from, to);
    endMoveRows();
    emit commandListChanged();
}

QVariant ShellViewModel::findCmd(int id) const
{
    const int row = rowOf(id);
    // A null variant reaches QML as null; the timed tasks read it as an empty map and so get no
    // command text.
    if (row < 0)
        return QVariant::fromValue(nullptr);
    const Command &c = m_commands.at(row);
    return QVariantMap{
        {QStringLiteral("shellId"), c.id}, {QStringLiteral("shellName"), c.name}, {QStringLiteral("shellCmd"), c.cmd}};
}

QStringList ShellViewModel::splitCommand(const QString &cmd)
{
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    static const QRegularExpression kShellPrefix(QStringLiteral("^shell\\s"));
    const QString trimmed = cmd.trimmed();
    // Blank input gives an empty list, which execShell and the timed tasks take as nothing to run.
    if (trimmed.isEmpty())
        return {};
    QStringList args{QStringLiteral("shell")};
    // For example, "  shell input keyevent 3 " is trimmed, matches the prefix, loses its first six
    // characters ("shell" and one white-space character) and yields shell, input, keyevent, 3; "ls
    // -l" yields shell, ls, -l. Words are cut at every run of white space, so quotes do not hold
    // words together.
    const QString rest = trimmed.contains(kShellPrefix) ? trimmed.mid(6).trimmed() : trimmed;
    args << rest.split(kBlanks, Qt::SkipEmptyParts);
    return args;
}

void ShellViewModel::execShell(const QStringList &serials, const QString &cmd)
{
    const QStringList args = splitCommand(cmd);
    // Nothing runs without serials, a command, or a command service that still exists (the
    // QPointer turns null once the service is destroyed).
    if (serials.isEmpty() || args.isEmpty() || !m_commandService)
        return;
    // One command unit per serial, each with the same arguments.
    operations::Job *job = m_commandService->createJob(QStringLiteral("shell"), QString::fromLatin1(kExecTag),
                                                       operations::commandUnits(serials, args));
    // stepFinished comes once per unit, so each phone produces one signalExecShellFinished line;
    // the unit index is mapped back to its serial.
    connect(job, &operations::Job::stepFinished, this,
            [this, job](int unit, const operations::Step &, const QString &output, bool success) {
                emit signalExecShellFinished(resultMessage(job->unit(unit).serial, output, success));
            });
    job->start();
}

QString ShellViewModel::resultMessage(const QString &serial, const QString &output, bool success)
{
    // For example, serial "abc" failing with empty output gives "[abc] (failed) (no output)".
    QString msg = QLatin1Char('[') + serial + QStringLiteral("] ");
    if (!success)
        msg += QStringLiteral("(failed) ");
    msg += output.isEmpty() ? QStringLiteral("(no output)") : output;
    return msg;
}
