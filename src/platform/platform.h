// Platform facts the rest of the program asks for: executable names and where
// the adb tool is looked up. Everything Windows-specific stays in this folder.
#pragma once

#include <QString>

namespace platform {

// "adb.exe" on Windows, "adb" elsewhere.
QString adbExecutableName();

// The folder holding the adb program: the folder of a path, or for a bare
// name the folder where PATH finds it (empty when not found).
QString adbFolder(const QString &adbProgram);

} // namespace platform
