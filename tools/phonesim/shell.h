#pragma once
// The phone's shell: a small POSIX-like interpreter (lists, && ||, pipes,
// redirections, quotes, $VAR, $(...), for loops) over builtins that answer the
// commands the console sends (getprop, ip, wm, pm, cmd, am, monkey, settings,
// input, screencap, dumpsys, ime, files, text tools) with Android-like output.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class Phone;

struct ShellResult {
    QByteArray out;
    QByteArray err;
    int exitCode = 0;
    int delayMs = 0;          // time the command "takes" (sleep)
    bool exitShell = false;   // `exit` was run
    // app_process: the long-running mirroring server replaces the output.
    bool longRunning = false;
    QStringList argv;         // app_process and its arguments
    QMap<QString, QString> env;
};

class Shell {
public:
    explicit Shell(Phone *phone);
    ShellResult run(const QString &commandLine, const QByteArray &stdinData = QByteArray());

    // Splits a command line into words the way sh would (quotes removed, no expansion).
    static QStringList splitWords(const QString &line);
    static QString quote(const QString &word);
    // Installs an APK file's bytes; returns the pm result line ("Success" / "Failure [...]").
    static QString installApk(Phone *phone, const QByteArray &apk, const QString &fileName, bool replace);

    struct Node;

private:
    struct Io {
        QByteArray in;
        QByteArray *out;
        QByteArray *err;
    };
    int execNode(const Node &n, Io &io);
    int execSimple(const Node &n, Io &io);
    int builtin(const QStringList &argv, const QMap<QString, QString> &assigns, Io &io);
    QStringList expandWord(const QString &raw);
    QString expandSubst(const QString &inner);
    QStringList glob(const QString &pattern);
    QString path(const QString &p) const;

    // builtins grouped by area
    int cmdGetprop(const QStringList &a, Io &io);
    int cmdIp(const QStringList &a, Io &io);
    int cmdWm(const QStringList &a, Io &io);
    int cmdPm(const QStringList &a, Io &io);
    int cmdAm(const QStringList &a, Io &io);
    int cmdMonkey(const QStringList &a, Io &io);
    int cmdSettings(const QStringList &a, Io &io);
    int cmdInput(const QStringList &a, Io &io);
    int cmdScreencap(const QStringList &a, Io &io);
    int cmdDumpsys(const QStringList &a, Io &io);
    int cmdIme(const QStringList &a, Io &io);
    int cmdLs(const QStringList &a, Io &io);
    int cmdGrep(const QStringList &a, Io &io);
    int cmdLogcat(const QStringList &a, Io &io);
    int cmdResolveActivity(const QString &pkg, bool brief, Io &io);

    Phone *m_phone;
    QString m_cwd = QStringLiteral("/");
    QMap<QString, QString> m_vars;
    int m_lastStatus = 0;
    ShellResult m_result;
    bool m_stop = false;
    int m_depth = 0;
};
