// How the file manager asks a phone what a folder holds, and reads the
// answer: toybox find + stat with every record fenced by a marker made fresh
// for each listing, so no file name (blanks, quotes, line feeds, the marker
// of another listing) can end a record early or pose as one.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace files {

struct RemoteEntry
{
    enum Kind { File, Folder, Link, CharDevice, BlockDevice, Fifo, Socket, Other };
    QString name; // relative to the listed folder: one segment, or "a/b" in a deep listing
    Kind kind = Other;
    QString permissions; // as ls shows them: "drwxrwx--x"
    qint64 size = 0;
    qint64 mtime = 0; // seconds since the epoch
    QString owner;
    QString group;

    bool isFolder() const { return kind == Folder; }
    bool operator==(const RemoteEntry &o) const
    {
        return name == o.name && kind == o.kind && permissions == o.permissions && size == o.size && mtime == o.mtime &&
               owner == o.owner && group == o.group;
    }
};

struct Listing
{
    QVector<RemoteEntry> entries;
    // What the phone said beside the records: "find: ./private: Permission denied", …
    QStringList problems;
};

// A fresh marker: letters and digits no listing before has used.
QString newMarker();

// The shell line that lists `folder` (one level, or everything below it when
// `deep`); the folder is quoted for the phone's shell.
QString listCommand(const QString &folder, const QString &marker, bool deep);

// Parses what listCommand printed (standard output, then error output).
Listing parseListing(const QString &output, const QString &marker);

// Folders first, then names as a person sorts them (case-insensitive, numbers by value).
void sortEntries(QVector<RemoteEntry> &entries);

// Paths on the phone: always '/', no "." or "..", no trailing slash but for the root.
QString joinPath(const QString &folder, const QString &name);
QString parentPath(const QString &path);
QString cleanPath(const QString &path);

// Whether `name` can be one file name on a phone (not empty, no '/', not "." or "..").
bool isValidName(const QString &name);

} // namespace files
