/*
 * An in-memory filesystem keyed by normalized absolute path in an ordered map. Each key holds a
 * Node: a directory, a file with its data, a device node or a symlink. There is no tree; children
 * are found by scanning keys sharing a "dir/" prefix, starting from lowerBound. Every method
 * normalizes its path first, so /storage/emulated/0 and /storage/self/primary land on /sdcard.
 * Symlinks are plain nodes that only resolve() follows. mayRead and mayWrite judge access from the
 * shell user's point of view, using the owners the constructor assigns.
 */
#include "vfs.h"

#include <QDateTime>

namespace {
quint32 now()
{
    return quint32(QDateTime::currentSecsSinceEpoch());
}
} // namespace

Vfs::Vfs()
{
    Node root;
    root.dir = true;
    root.mode = 040755;
    root.mtime = now();
    m_nodes.insert("/", root);
    // "/storage/emulated/0" normalizes to /sdcard, so that entry creates no node of its own.
    for (const char *d :
         {"/sdcard/Download", "/sdcard/DCIM/Camera", "/sdcard/Pictures", "/sdcard/Movies", "/sdcard/Music",
          "/data/local/tmp", "/data/app", "/system/bin", "/storage/emulated/0", "/proc", "/dev"})
        mkdirs(d);
    Node null; // writeFile keeps /dev/null empty, so the node itself is put in place
    null.mode = 020666;
    null.mtime = now();
    m_nodes.insert("/dev/null", null);
    // Owners as on a phone: the shell user lists /sdcard through its group, not /data.
    for (const char *d : {"/", "/system", "/system/bin", "/proc", "/dev"})
        setOwner(d, "root", "root", 0755);
    setOwner("/data", "system", "system", 0771);
    setOwner("/data/app", "system", "system", 0771);
    setOwner("/data/local", "root", "root", 0751);
    setOwner("/sdcard", "root", "everybody", 0771);
    setOwner("/storage", "root", "root", 0755);
    setOwner("/storage/emulated", "root", "root", 0711);
    setOwner("/dev/null", "root", "root", 0666);
    mkdirs("/system/etc");
    setOwner("/system/etc", "root", "root", 0755);
    symlink("/system/etc", "/etc");
    writeFile("/system/build.prop", "ro.build.version.sdk=33\n", 0100644);
    writeFile("/proc/version", "Linux version 5.15.0-phonesim (phonesim@localhost) #1 SMP PREEMPT\n", 0100444);
    setOwner("/system/build.prop", "root", "root", 0644);
    setOwner("/proc/version", "root", "root", 0444);
}

// A relative path is joined to cwd, and ".." at the root stays at the root. Example: "a/../b/./c"
// with cwd "/sdcard" gives "/sdcard/b/c". Symlinks are not followed here.
QString Vfs::normalize(const QString &path, const QString &cwd)
{
    QString p = path.startsWith('/') ? path : cwd + '/' + path;
    const QStringList parts = p.split('/', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString &part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << part;
    }
    // /storage/emulated/0 and /sdcard are the same folder on a phone.
    QString r = '/' + out.join('/');
    if (r == "/storage/emulated/0" || r.startsWith("/storage/emulated/0/"))
        r = "/sdcard" + r.mid(19);
    if (r == "/storage/self/primary" || r.startsWith("/storage/self/primary/"))
        r = "/sdcard" + r.mid(21);
    return r;
}

// "/a" and "/" both give "/", and "/a/b" gives "/a".
QString Vfs::parentOf(const QString &path)
{
    const int i = path.lastIndexOf('/');
    return i <= 0 ? QStringLiteral("/") : path.left(i);
}

QString Vfs::baseName(const QString &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool Vfs::exists(const QString &path) const
{
    return m_nodes.contains(normalize(path));
}

bool Vfs::isDir(const QString &path) const
{
    const Node *n = node(path);
    return n && n->dir;
}

const Vfs::Node *Vfs::node(const QString &path) const
{
    auto it = m_nodes.constFind(normalize(path));
    return it == m_nodes.constEnd() ? nullptr : &it.value();
}

// Missing ancestors are made first by recursion. It fails if an existing component is not a
// directory. New directories get 040771 and no owner.
bool Vfs::mkdirs(const QString &path)
{
    const QString p = normalize(path);
    if (p == "/")
        return true;
    auto it = m_nodes.constFind(p);
    if (it != m_nodes.constEnd())
        return it->dir;
    if (!mkdirs(parentOf(p)))
        return false;
    Node n;
    n.dir = true;
    n.mode = 040771;
    n.mtime = now();
    m_nodes.insert(p, n);
    return true;
}

// Unlike mkdirs, this needs the parent to exist already and the path to be free.
bool Vfs::mkdir(const QString &path)
{
    const QString p = normalize(path);
    if (m_nodes.contains(p) || !isDir(parentOf(p)))
        return false;
    return mkdirs(p);
}

// Parents are created as needed. An existing file is replaced whole, so its owner and group go
// back to the defaults. Permission-only modes get the regular-file type: 0644 becomes 0100644. An
// mtime of 0 means now.
bool Vfs::writeFile(const QString &path, const QByteArray &data, quint32 mode, quint32 mtime)
{
    const QString p = normalize(path);
    if (p == "/dev/null")
        return true;
    if (!mkdirs(parentOf(p)))
        return false;
    auto it = m_nodes.find(p);
    if (it != m_nodes.end() && it->dir)
        return false;
    Node n;
    n.data = data;
    n.mode = (mode & 0170000) ? mode : (0100000 | (mode & 07777));
    n.mtime = mtime ? mtime : now();
    m_nodes.insert(p, n);
    return true;
}

// A missing file is created through writeFile with its default mode and time.
bool Vfs::appendFile(const QString &path, const QByteArray &data)
{
    const QString p = normalize(path);
    if (p == "/dev/null")
        return true;
    auto it = m_nodes.find(p);
    if (it == m_nodes.end())
        return writeFile(p, data);
    if (it->dir)
        return false;
    it->data.append(data);
    it->mtime = now();
    return true;
}

// The root is never removed. Without recursive, only an empty directory goes. With it, the whole
// map is scanned to erase every key below the directory.
bool Vfs::remove(const QString &path, bool recursive)
{
    const QString p = normalize(path);
    auto it = m_nodes.find(p);
    if (it == m_nodes.end() || p == "/")
        return false;
    if (it->dir) {
        if (!recursive && !list(p).isEmpty())
            return false;
        const QString prefix = p + '/';
        for (auto c = m_nodes.begin(); c != m_nodes.end();) {
            if (c.key().startsWith(prefix))
                c = m_nodes.erase(c);
            else
                ++c;
        }
    }
    m_nodes.remove(p);
    return true;
}

bool Vfs::chmod(const QString &path, quint32 perm)
{
    auto it = m_nodes.find(normalize(path));
    if (it == m_nodes.end())
        return false;
    it->mode = (it->mode & 0170000) | (perm & 07777);
    return true;
}

// As with mv, an existing directory as destination means moving into it under the source's base
// name. A file may replace a file, never a directory.
bool Vfs::rename(const QString &from, const QString &to)
{
    const QString f = normalize(from);
    QString t = normalize(to);
    const Node *src = node(f);
    if (!src)
        return false;
    if (isDir(t))
        t = t + '/' + baseName(f);
    if (t == f)
        return true;
    if (src->dir) {
        // A folder moves with everything below it, never into itself.
        if (t.startsWith(f + '/') || m_nodes.contains(t) || !isDir(parentOf(t)))
            return false;
        const QString prefix = f + '/';
        QList<QPair<QString, Node>> moved;
        // Keys with a common prefix are contiguous in sorted order, so the scan stops at the first
        // key that does not match.
        for (auto it = m_nodes.lowerBound(prefix); it != m_nodes.end() && it.key().startsWith(prefix);)
            moved << qMakePair(t + it.key().mid(f.size()), it.value()), it = m_nodes.erase(it);
        // The node is copied before removal because src points into the map.
        const Node self = *src;
        m_nodes.remove(f);
        m_nodes.insert(t, self);
        for (const auto &m : moved)
            m_nodes.insert(m.first, m.second);
        return true;
    }
    const Node copy = *src;
    auto existing = m_nodes.constFind(t);
    if (existing != m_nodes.constEnd() && existing->dir)
        return false;
    if (!isDir(parentOf(t)))
        return false;
    m_nodes.remove(f);
    m_nodes.insert(t, copy);
    return true;
}

// Returns the direct children only, in key order. A missing path or a file gives an empty list.
QStringList Vfs::list(const QString &dir) const
{
    const QString p = normalize(dir);
    const QString prefix = p == "/" ? QStringLiteral("/") : p + '/';
    QStringList out;
    for (auto it = m_nodes.lowerBound(prefix); it != m_nodes.constEnd() && it.key().startsWith(prefix); ++it) {
        const QString rest = it.key().mid(prefix.size());
        if (!rest.isEmpty() && !rest.contains('/'))
            out << rest;
    }
    return out;
}

// The target is stored as given, unresolved, and may dangle.
bool Vfs::symlink(const QString &target, const QString &path)
{
    const QString p = normalize(path);
    if (m_nodes.contains(p) || !isDir(parentOf(p)))
        return false;
    Node n;
    n.mode = 0120777;
    n.link = target;
    n.data = target.toUtf8(); // lstat's size is the target's length
    n.mtime = now();
    m_nodes.insert(p, n);
    return true;
}

// Follows the first link found while walking from the top, then starts over on the new path, for
// at most 8 hops. A relative target is joined to the link's parent. Example: "/etc/hosts" becomes
// "/system/etc/hosts". The walk then stops at the missing "hosts" and returns that path.
QString Vfs::resolve(const QString &path) const
{
    QString p = normalize(path);
    for (int hop = 0; hop < 8; ++hop) {
        // The first link on the way, from the top.
        const QStringList parts = p.split('/', Qt::SkipEmptyParts);
        QString prefix;
        bool followed = false;
        for (int i = 0; i < parts.size(); ++i) {
            prefix += '/' + parts[i];
            const Node *n = node(prefix);
            if (!n)
                return p;
            if (isLink(n)) {
                const QString base = n->link.startsWith('/') ? n->link : parentOf(prefix) + '/' + n->link;
                p = normalize(base + '/' + QStringList(parts.mid(i + 1)).join('/'));
                followed = true;
                break;
            }
        }
        if (!followed)
            return p;
    }
    return p;
}

namespace {
// Owner "shell" uses the user bits, group "shell" or "everybody" the group bits, and anyone else
// the other bits. Example: /sdcard 0771 with group everybody gives 7. /data 0771 owned by system
// gives 1, so no read. root gets no special case.
int permBits(const Vfs::Node *n)
{
    if (n->owner == QLatin1String("shell"))
        return (n->mode >> 6) & 7;
    if (n->group == QLatin1String("shell") || n->group == QLatin1String("everybody"))
        return (n->mode >> 3) & 7;
    return n->mode & 7;
}
} // namespace

bool Vfs::mayRead(const Node *n)
{
    return n && (permBits(n) & 4);
}

bool Vfs::mayWrite(const Node *n)
{
    return n && (permBits(n) & 2);
}

// A missing path is ignored without a result.
void Vfs::setOwner(const QString &path, const QString &owner, const QString &group, quint32 perm)
{
    auto it = m_nodes.find(normalize(path));
    if (it == m_nodes.end())
        return;
    it->owner = owner;
    it->group = group;
    it->mode = (it->mode & 0170000) | (perm & 07777);
}
