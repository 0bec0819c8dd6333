#pragma once
// A phone's small in-memory file system for push, pull, ls and the shell.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class Vfs
{
public:
    struct Node
    {
        bool dir = false;
        QByteArray data;
        quint32 mode = 0; // st_mode with type bits
        quint32 mtime = 0;
        QString link; // a symbolic link's target (mode 0120777)
        QString owner = QStringLiteral("shell");
        QString group = QStringLiteral("shell");
    };
    Vfs();

    static QString normalize(const QString &path, const QString &cwd = QStringLiteral("/"));
    bool exists(const QString &path) const;
    bool isDir(const QString &path) const;
    const Node *node(const QString &path) const;
    // Creates parents as needed; false when a parent is a file.
    bool writeFile(const QString &path, const QByteArray &data, quint32 mode = 0100644, quint32 mtime = 0);
    bool appendFile(const QString &path, const QByteArray &data);
    bool mkdirs(const QString &path);
    bool mkdir(const QString &path); // parent must exist
    bool remove(const QString &path, bool recursive);
    bool chmod(const QString &path, quint32 perm);
    bool rename(const QString &from, const QString &to);
    bool symlink(const QString &target, const QString &path);
    // `path` with every symbolic link on the way followed (at most 8 hops), as open() and cd see it.
    QString resolve(const QString &path) const;
    // What the shell user (uid shell, groups shell and everybody) may do with a node.
    static bool mayRead(const Node *n);
    static bool mayWrite(const Node *n);
    static bool isLink(const Node *n) { return n && (n->mode & 0170000) == 0120000; }
    void setOwner(const QString &path, const QString &owner, const QString &group, quint32 perm);
    // Direct children names of a directory (sorted).
    QStringList list(const QString &dir) const;
    static QString parentOf(const QString &path);
    static QString baseName(const QString &path);

private:
    QMap<QString, Node> m_nodes;
};
