// What the program asks of the desktop's shell: a folder picker, opening a
// folder, showing a file selected in the file manager. Each is replaceable
// so tests (and other desktops) can stand in for the real one.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// Returns the chosen folder with "/" separators, or empty when cancelled or
// when no picker is available. `startFolder` may be empty.
using FolderPicker = std::function<QString(const QString &title, const QString &startFolder)>;
// Returns true when the desktop accepted the request.
using PathOpener = std::function<bool(const QString &path)>;

QString pickFolder(const QString &title, const QString &startFolder);
// True when pickFolder can show a picker: a replacement is set, or the
// desktop portal answers on the session bus.
bool folderPickerAvailable();
bool openFolder(const QString &path);
// Falls back to opening the file's folder where the file manager cannot select.
bool showFileSelected(const QString &path);

// An empty function restores the desktop's own.
void setFolderPicker(FolderPicker picker);
void setFolderOpener(PathOpener opener);
void setFileSelector(PathOpener selector);

} // namespace platform
