// Where recordings go and what their files are called: the chosen folder,
// else the user's videos folder with a folder of the program's own; the
// screenshots' naming (serial and local time) with a part number for the
// files that follow a session restart.
#pragma once

#include <QDateTime>
#include <QString>

namespace recording {

inline constexpr char kFolderName[] = "VarelGroupControl";

// The default folder from the platform's videos folder, the home folder and
// the program folder, in that order of preference.
QString defaultFolderFor(const QString &moviesLocation, const QString &home, const QString &programFolder);
// The "recordPath" setting when set, else the default; not created.
QString folder();
// "<serial>_yyyyMMdd_hhmmss_zzz[_<part>].<suffix>": part 1 has no number.
QString fileName(const QString &serial, const QDateTime &started, int part, const QString &suffix);

} // namespace recording
