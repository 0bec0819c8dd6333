// What the documents cannot do themselves: the display name, the program's
// well-known folders (user data, scripts, screenshots), a folder picker and
// opening a folder or showing a file in the desktop's file manager.
#pragma once

#include <QObject>
#include <QString>

class NativeDialogBridge : public QObject
{
    Q_OBJECT

public:
    // One per process: backend::nativeDialog().
    explicit NativeDialogBridge(QObject *parent = nullptr);

    Q_INVOKABLE QString appTitle() const;
    // Created with its subfolders "db", "logs" and "remotekeys".
    Q_INVOKABLE QString localDataPath() const;
    Q_INVOKABLE QString scriptsPath() const;
    Q_INVOKABLE QString scriptsFolderUrl() const;
    Q_INVOKABLE QString screenshotPath() const;
    // Empty when cancelled; "/" separators.
    Q_INVOKABLE QString getExistingDirectory(const QString &title, const QString &startPath) const;
    // False where the desktop offers no folder picker (no portal): the
    // documents then open Qt's own folder dialog instead.
    Q_INVOKABLE bool hasFolderPicker() const;
    // A chosen folder's address (file://…) as a local path with "/" separators.
    Q_INVOKABLE QString localPathOf(const QString &url) const;
    // A missing path is created as a folder first; a file is shown selected.
    Q_INVOKABLE void openPath(const QString &path) const;

    // Trimmed; a "file:" URL (any case) becomes a local path; native separators.
    static QString normalizePath(const QString &path);
    // The user-data rule on explicit inputs: "APPDATA" when not empty, else
    // the per-application data folder two levels up, else the program folder.
    static QString userDataFolderFor(const QString &appData, const QString &appDataLocation,
                                     const QString &programFolder);
    // The screenshot rule: pictures folder, else home + "/Pictures", else the
    // program folder + "/screenshots".
    static QString screenshotFolderFor(const QString &picturesLocation, const QString &home,
                                       const QString &programFolder);
};
