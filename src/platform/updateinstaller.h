// The hand-over that replaces the program with a downloaded update: a script
// that waits for the program to exit, swaps in the new file (or the folder's
// contents from a ZIP), starts it again and logs each step. A POSIX shell
// script here, a hidden PowerShell script on Windows; both are generated
// text, so their quoting is tested without running anything.
#pragma once

#include <QString>

namespace platform {

struct InstallerParams
{
    qint64 pid = 0;  // the process to wait for
    QString package; // the verified download
    QString appDir;  // the program's folder
    QString exe;     // the program file's name inside appDir
    QString tempDir; // where the log and the extraction folder go
};

// The log both forms append to, in tempDir.
inline constexpr char kInstallerLogName[] = "varel_update_ps.log";

// A value as one literal word of each shell: nothing in it is expanded.
QString posixQuote(const QString &value);
QString powerShellQuote(const QString &value);

QString posixInstallerScript(const InstallerParams &params);
QString powerShellInstallerScript(const InstallerParams &params);

// The name of the interpreter the current platform's script runs in ("sh" or
// "powershell"), for the log.
QString installerShellName();

// Starts the current platform's script detached, so it outlives the program.
bool startUpdateInstaller(const InstallerParams &params);

// Fills @PID@, @PKG@, @APPDIR@, @EXE@ and @TMP@ in one pass, so a value that
// itself contains a placeholder is never expanded again.
QString fillInstallerTemplate(const QString &templ, const InstallerParams &params, QString (*quote)(const QString &));

} // namespace platform
