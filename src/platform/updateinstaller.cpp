/*
 * Fills the installer script templates and launches the platform's script detached.
 * fillInstallerTemplate walks the placeholder matches once, copying the text between them and
 * putting in each value: paths go through the given quoting function, and the pid goes in as a
 * plain number.
 */
#include "updateinstaller.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

QString fillInstallerTemplate(const QString &templ, const InstallerParams &params, QString (*quote)(const QString &))
{
    static const QRegularExpression placeholder(QStringLiteral("@(PID|PKG|APPDIR|EXE|TMP)@"));
    QString out;
    // The 256 extra characters are only a starting size; the string grows as needed.
    out.reserve(templ.size() + 256);
    int last = 0;
    auto it = placeholder.globalMatch(templ);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += templ.midRef(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name == QLatin1String("PID"))
            out += QString::number(params.pid);
        else if (name == QLatin1String("PKG"))
            out += quote(params.package);
        else if (name == QLatin1String("APPDIR"))
            out += quote(params.appDir);
        else if (name == QLatin1String("EXE"))
            out += quote(params.exe);
        else
            out += quote(params.tempDir);
        last = m.capturedEnd();
    }
    out += templ.midRef(last);
    return out;
}

QString installerShellName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("powershell");
#else
    return QStringLiteral("sh");
#endif
}

bool startUpdateInstaller(const InstallerParams &params)
{
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("powershell.exe"),
                                   {QStringLiteral("-NoProfile"), QStringLiteral("-ExecutionPolicy"),
                                    QStringLiteral("Bypass"), QStringLiteral("-WindowStyle"), QStringLiteral("Hidden"),
                                    QStringLiteral("-Command"), powerShellInstallerScript(params)});
#else
    // The script is one argument of sh, never re-read as a command line.
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // After -c, sh takes the next word as $0, so the script runs under that name.
    process.setArguments({QStringLiteral("-c"), posixInstallerScript(params), QStringLiteral("varel-update")});
    // Running in tempDir with all three streams on the null device leaves the detached shell
    // holding none of the program's own streams.
    process.setWorkingDirectory(params.tempDir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
#endif
}

} // namespace platform
