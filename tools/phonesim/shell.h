#pragma once
// The phone's shell: a small POSIX-like interpreter (lists, && ||, pipes,
// redirections, quotes, $VAR, $(...), for loops) over builtins that answer the
// commands the console sends (getprop, ip, wm, pm, cmd, am, monkey, settings,
// input, screencap, dumpsys, ime, files, text tools) with Android-like output.
// The syntax is in shellsyntax.h, the commands in shellcommands.h.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class Phone;

namespace shellsyntax {
struct Node;
}

struct ShellResult
{
    QByteArray out;
    QByteArray err;
    int exitCode = 0;
    int delayMs = 0;        // time the command "takes" (sleep)
    bool exitShell = false; // `exit` was run
    // app_process: the long-running mirroring server replaces the output.
    bool longRunning = false;
    QStringList argv; // app_process and its arguments
    QMap<QString, QString> env;
};

// A command's standard input, output and error.
struct ShellIo
{
    QByteArray in;
    QByteArray *out;
    QByteArray *err;
};

class Shell
{
public:
    explicit Shell(Phone *phone);
    ShellResult run(const QString &commandLine, const QByteArray &stdinData = QByteArray());

    // Splits a command line into words the way sh would (quotes removed, no expansion).
    static QStringList splitWords(const QString &line);
    static QString quote(const QString &word);
    // Installs an APK file's bytes; returns the pm result line ("Success" / "Failure [...]")
    // (with pm, in androidcommands.cpp).
    static QString installApk(Phone *phone, const QByteArray &apk, const QString &fileName, bool replace);

    // What a command sees of the shell it runs in.
    Phone *phone() const { return m_phone; }
    QString path(const QString &p) const; // p against the working directory
    const QString &cwd() const { return m_cwd; }
    void setCwd(const QString &dir) { m_cwd = dir; }
    QMap<QString, QString> &vars() { return m_vars; }
    int lastStatus() const { return m_lastStatus; }
    ShellResult &result() { return m_result; } // what run() returns
    void stop() { m_stop = true; }             // the rest of the command line does not run
    // Runs one command (argv[0] may be a /system/bin path), or says it is not found.
    int runCommand(const QStringList &argv, const QMap<QString, QString> &assigns, ShellIo &io);

private:
    int execNode(const shellsyntax::Node &n, ShellIo &io);
    int execSimple(const shellsyntax::Node &n, ShellIo &io);
    QStringList expandWord(const QString &raw);
    QString expandSubst(const QString &inner);
    QStringList glob(const QString &pattern);

    Phone *m_phone;
    QString m_cwd = QStringLiteral("/");
    QMap<QString, QString> m_vars;
    int m_lastStatus = 0;
    ShellResult m_result;
    bool m_stop = false;
    int m_depth = 0;
};
