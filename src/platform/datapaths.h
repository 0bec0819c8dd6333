// Where the program's own files are found: beside the executable (a build
// folder, an unpacked archive) first, then the user's data folder (an
// operator's own server file survives package upgrades there and needs no
// root), then the installed data folder (<prefix>/share/varelgroupcontrol
// next to <prefix>/bin). Also where the debug log goes when the program's
// folder cannot be written.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The folder name below share/ of an installed program.
inline constexpr char kDataFolderName[] = "varelgroupcontrol";

// The installed data folder seen from a program folder: <appDir>/../share/varelgroupcontrol.
QString installedDataFolder(const QString &appDir);

// Whether a program folder is the bin/ of an installed layout (its data folder
// at ../share/varelgroupcontrol exists): such a program is updated by its
// package, never file by file.
bool runsFromInstalledLayout(const QString &appDir);

// The user's data folder for this program: $XDG_DATA_HOME/varelgroupcontrol,
// else ~/.local/share/varelgroupcontrol.
QString userDataFolder(const QString &xdgDataHome, const QString &home);
// The same from this process's environment.
QString userDataFolder();

// The places looked at for a program file, in order.
QStringList programFileCandidates(const QString &appDir, const QString &userData, const QString &fileName);
// The first candidate that exists as a file, or empty.
QString findProgramFile(const QString &appDir, const QString &userData, const QString &fileName);
// The same for the running program's folder and this user.
QString findProgramFile(const QString &fileName);

// findProgramFile(fileName), or the path beside the program when none exists
// (so that a failure names the place the program looked first).
QString programFilePath(const QString &fileName);

// Where an operator puts a file of their own: beside the program when that
// folder can be written, else the user's data folder.
QString operatorFileFolder(const QString &appDir, const QString &userData);

// The user's state folder for this program: $XDG_STATE_HOME/varelgroupcontrol,
// else ~/.local/state/varelgroupcontrol.
QString userStateFolder(const QString &xdgStateHome, const QString &home);

// The debug log's path: beside the executable when that folder can be written,
// else in the user's state folder (created on demand).
QString debugLogPath(const QString &appDir, const QString &xdgStateHome, const QString &home);

} // namespace platform
