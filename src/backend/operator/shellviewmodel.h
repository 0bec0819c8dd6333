// The shell command table of the shell command window, the main window's
// command grid and the timed tasks: twelve built-in commands, extended,
// reordered and pruned by the user, in memory only. Runs a command on many
// phones as a job and turns each phone's result into one line of output.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class AdbCommandBridge;

class ShellViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QObject *commands READ commands CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY commandListChanged)
    // Every command as {shellId, shellName, shellCmd}, in table order, for
    // views that need plain values (combo boxes, the command grid).
    Q_PROPERTY(QVariantList commandList READ commandList NOTIFY commandListChanged)
    Q_PROPERTY(QString browserUrl READ browserUrl CONSTANT)

public:
    enum class ShellCmdRole { ShellIdRole = Qt::UserRole + 1, ShellNameRole, ShellCmdRole };
    Q_ENUM(ShellCmdRole)

    // Ids of the built-in commands other views treat in their own way, and the first id of a new command.
    enum CommandId { BrowserCommandId = 7, ScreenshotCommandId = 8, FirstUserId = 13 };
    Q_ENUM(CommandId)
    static const char kExecTag[];

    // The documents' form: the documents' command service and the built-in browser page address.
    explicit ShellViewModel(QObject *parent = nullptr);
    ShellViewModel(AdbCommandBridge *commands, const QString &browserUrl, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject *commands() { return this; }
    int count() const { return m_commands.size(); }
    QVariantList commandList() const;
    QString browserUrl() const { return m_browserUrl; }

    // The new command's id, or -1 when the name or the command is empty.
    Q_INVOKABLE int addShellCmd(const QString &name, const QString &cmd);
    Q_INVOKABLE void removeShellCmd(int id);
    // Row indices; ignored when equal or out of range.
    Q_INVOKABLE void moveShellCmd(int from, int to);
    // {shellId, shellName, shellCmd}, or null.
    Q_INVOKABLE QVariant findCmd(int id) const;
    Q_INVOKABLE void execShell(const QStringList &serials, const QString &cmd);
    // The adb arguments of a typed command: "shell" and its words; a leading
    // "shell" and white space is the same as none.
    static QStringList splitCommand(const QString &cmd);
    Q_INVOKABLE QStringList shellArguments(const QString &cmd) const { return splitCommand(cmd); }
    // "[serial] ", "(failed) " when unsuccessful, then the output or "(no output)".
    static QString resultMessage(const QString &serial, const QString &output, bool success);

signals:
    void signalExecShellFinished(const QString &msg);
    void commandListChanged();

private:
    struct Command
    {
        int id = 0;
        QString name;
        QString cmd;
    };

    int rowOf(int id) const;

    QPointer<AdbCommandBridge> m_commandService;
    QString m_browserUrl;
    QVector<Command> m_commands;
    int m_nextId = FirstUserId;
};
