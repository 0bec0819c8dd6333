/*
 * Builds and starts a terminal window that runs a chain of quoted commands and then stays open as
 * an interactive shell. commandSequenceText quotes every word with quoteWord and chains the
 * commands with &&. terminalCommandLine wraps that text for cmd.exe /K on Windows, and elsewhere
 * for sh -c inside the first terminal emulator it finds. openTerminal starts that line detached in
 * the given folder.
 */
#include "terminal.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

// On Windows the word goes in double quotes with each inner double quote backslash-escaped;
// elsewhere it goes in single quotes, where each inner single quote becomes '\'' (close, escaped
// quote, reopen), e.g. it's becomes 'it'\''s'.
QString quoteWord(const QString &word)
{
#ifdef Q_OS_WIN
    QString escaped = word;
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
#else
    QString escaped = word;
    escaped.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
#endif
}

#ifndef Q_OS_WIN
struct TerminalKind {
    const char *program;
    const char *execFlag;
};

// Terminals that take the program to run after a flag; $TERMINAL is tried first.
constexpr TerminalKind kTerminals[] = {
    {"x-terminal-emulator", "-e"}, {"gnome-terminal", "--"}, {"konsole", "-e"},
    {"xfce4-terminal", "-x"},      {"mate-terminal", "-x"},  {"lxterminal", "-e"},
    {"xterm", "-e"},
};
#endif

} // namespace

// Words are joined by spaces and commands by " && ", e.g. {{"adb","devices"}} gives 'adb'
// 'devices' on POSIX; no commands give an empty string.
QString commandSequenceText(const QVector<CommandWords> &commands)
{
    QStringList parts;
    for (const CommandWords &words : commands) {
        QStringList quoted;
        for (const QString &word : words)
            quoted << quoteWord(word);
        parts << quoted.join(QLatin1Char(' '));
    }
    return parts.join(QLatin1String(" && "));
}

QStringList terminalCommandLine(const QVector<CommandWords> &commands)
{
    const QString sequence = commandSequenceText(commands);
#ifdef Q_OS_WIN
    QStringList line{QStringLiteral("cmd.exe"), QStringLiteral("/K")};
    if (!sequence.isEmpty())
        line << sequence;
    return line;
#else
    // The trailing exec of the user's shell (sh when SHELL is unset) follows a ";", so the window
    // stays open whether the commands succeeded or not.
    const QString script = sequence.isEmpty() ? QStringLiteral("exec \"${SHELL:-sh}\"")
                                              : sequence + QStringLiteral("; exec \"${SHELL:-sh}\"");
    const QStringList inner{QStringLiteral("sh"), QStringLiteral("-c"), script};
    // $TERMINAL gets -e before the inner command and is used only when it resolves to an
    // executable; otherwise the fixed list is tried in order.
    const QString fromEnv = qEnvironmentVariable("TERMINAL");
    if (!fromEnv.isEmpty()) {
        const QString found = QStandardPaths::findExecutable(fromEnv);
        if (!found.isEmpty())
            return QStringList{found, QStringLiteral("-e")} + inner;
    }
    for (const TerminalKind &kind : kTerminals) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(kind.program));
        if (!found.isEmpty())
            return QStringList{found, QString::fromLatin1(kind.execFlag)} + inner;
    }
    // No known terminal was found; openTerminal turns this empty list into false.
    return {};
#endif
}

bool openTerminal(const QString &folder, const QVector<CommandWords> &commands)
{
    const QStringList line = terminalCommandLine(commands);
    if (line.isEmpty())
        return false;
    QProcess process;
    process.setProgram(line.first());
#ifdef Q_OS_WIN
    // cmd.exe parses its own command line; hand it over unchanged.
    process.setNativeArguments(line.mid(1).join(QLatin1Char(' ')));
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags |= 0x00000010; // CREATE_NEW_CONSOLE
    });
#else
    process.setArguments(line.mid(1));
#endif
    // A folder that does not exist falls back to the home folder instead of failing the start.
    process.setWorkingDirectory(QDir(folder).exists() ? folder : QDir::homePath());
    return process.startDetached();
}

} // namespace platform
