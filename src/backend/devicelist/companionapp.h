// The names by which the console reaches the companion app on each phone (its
// script engine, service and input method) and the package file shipped
// beside the program.
#pragma once

#include <QString>

namespace companion {

inline const QString kPackage = QStringLiteral("daz.oruvurovor.uvodazedidu");
inline const QString kApkFileName = QStringLiteral("VarelMirror.apk");
inline const QString kImeId = QStringLiteral("daz.oruvurovor.uvodazedidu/.VarelIME");
inline const QString kService = QStringLiteral("daz.oruvurovor.uvodazedidu/.VarelMirrorService");
inline const QString kScriptFolder = QStringLiteral("/data/local/tmp/VarelMirrorScript/");
// The installed test's shell command; an installed app prints a "package:" line.
inline const QString kInstalledTest = QStringLiteral("pm path daz.oruvurovor.uvodazedidu");

// Application folder + "/VarelMirror.apk".
QString autoJsEngineApkPath();

} // namespace companion
