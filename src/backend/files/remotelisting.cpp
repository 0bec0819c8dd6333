/*
 * Builds the shell line that lists a phone folder with find and stat, and turns its output back
 * into entries. Each record sits between two copies of a marker made for that listing, and any
 * text outside records is kept as problems. The same newMarker value must go to listCommand and
 * parseListing, or no record is recognised. Sorting puts folders first in natural name order, and
 * the path helpers keep phone paths in one normal form.
 */
#include "files/remotelisting.h"

#include "operations/pushinstall.h"

#include <QRandomGenerator>

#include <algorithm>

namespace files {

namespace {

// The first character of an ls-style permission string picks the kind; any other character gives
// Other.
RemoteEntry::Kind kindOf(QChar letter)
{
    switch (letter.toLatin1()) {
    case '-':
        return RemoteEntry::File;
    case 'd':
        return RemoteEntry::Folder;
    case 'l':
        return RemoteEntry::Link;
    case 'c':
        return RemoteEntry::CharDevice;
    case 'b':
        return RemoteEntry::BlockDevice;
    case 'p':
        return RemoteEntry::Fifo;
    case 's':
        return RemoteEntry::Socket;
    default:
        return RemoteEntry::Other;
    }
}

// Each line is trimmed, and lines that end up empty are dropped.
void addProblems(Listing &listing, const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            listing.problems << trimmed;
    }
}

} // namespace

QString newMarker()
{
    // 96 random bits: a name that contains it has been made for this listing, never by chance.
    QRandomGenerator *random = QRandomGenerator::global();
    // Each 32-bit draw is padded to 8 hex digits, so every marker has the same length: the prefix
    // plus 24 digits.
    return QStringLiteral("VGC%1%2%3")
        .arg(random->generate(), 8, 16, QLatin1Char('0'))
        .arg(random->generate(), 8, 16, QLatin1Char('0'))
        .arg(random->generate(), 8, 16, QLatin1Char('0'));
}

QString listCommand(const QString &folder, const QString &marker, bool deep)
{
    // cd first, so that a folder that is a link is listed through it and the
    // names come back as "./name" whatever the folder's own name holds.
    const QString format = marker + QStringLiteral("|%A|%s|%Y|%U|%G|%n|") + marker;
    // With deep false this gives cd <quoted folder> && find . -mindepth 1 -maxdepth 1 -exec stat
    // -c <format> {} +. Here -mindepth 1 leaves out the folder itself, and {} + hands stat many
    // names per run.
    return QStringLiteral("cd %1 && find . -mindepth 1 %2-exec stat -c %3 {} +")
        .arg(operations::shellQuoted(folder), deep ? QString() : QStringLiteral("-maxdepth 1 "),
             operations::shellQuoted(format));
}

Listing parseListing(const QString &output, const QString &marker)
{
    Listing listing;
    const QString open = marker + QLatin1Char('|');
    const QString close = QLatin1Char('|') + marker;
    int pos = 0;
    while (true) {
        // Text before the next opening marker goes to problems; once no marker is left, the rest
        // of the output does.
        const int start = output.indexOf(open, pos);
        if (start < 0) {
            addProblems(listing, output.mid(pos));
            break;
        }
        addProblems(listing, output.mid(pos, start - pos));
        const int fieldsAt = start + open.size();
        // Five fields without '|' (permissions, size, time, owner, group), then the name up to the closing marker.
        int cut = fieldsAt;
        QStringList fields;
        bool whole = true;
        for (int i = 0; i < 5; ++i) {
            const int bar = output.indexOf(QLatin1Char('|'), cut);
            if (bar < 0) {
                whole = false;
                break;
            }
            fields << output.mid(cut, bar - cut);
            cut = bar + 1;
        }
        const int end = whole ? output.indexOf(close, cut) : -1;
        // Fewer than five bars, or no closing marker, means the output stopped inside a record, so
        // parsing ends there.
        if (end < 0) {
            listing.problems << QStringLiteral("cut-off listing record");
            break;
        }
        QString name = output.mid(cut, end - cut);
        // pos moves past the record before it is checked, so a bad record is skipped with a
        // problem and the next one is still read.
        pos = end + close.size();
        bool sizeOk = false, timeOk = false;
        RemoteEntry entry;
        entry.permissions = fields.at(0);
        entry.size = fields.at(1).toLongLong(&sizeOk);
        entry.mtime = fields.at(2).toLongLong(&timeOk);
        entry.owner = fields.at(3);
        entry.group = fields.at(4);
        // For example, M|-rw-r--r--|12|1000|root|root|./a|b|M passes and gives a File named "a|b".
        // A bare "./" fails the length check.
        if (entry.permissions.size() != 10 || !sizeOk || !timeOk || !name.startsWith(QLatin1String("./")) ||
            name.size() < 3) {
            listing.problems << QStringLiteral("unreadable listing record: %1").arg(fields.join(QLatin1Char('|')));
            continue;
        }
        entry.kind = kindOf(entry.permissions.at(0));
        entry.name = name.mid(2);
        listing.entries << entry;
    }
    return listing;
}

namespace {

// Case-insensitive, runs of digits by their value: "b2" before "b10", the same in every locale.
int naturalCompare(const QString &a, const QString &b)
{
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Without leading zeros the longer run is the larger number.
            QStringRef ra = a.midRef(i, ei - i), rb = b.midRef(j, ej - j);
            // One digit always stays, so "007" and "7" compare equal here and scanning goes on
            // after the runs.
            while (ra.size() > 1 && ra.at(0) == QLatin1Char('0'))
                ra = ra.mid(1);
            while (rb.size() > 1 && rb.at(0) == QLatin1Char('0'))
                rb = rb.mid(1);
            // For example, "a99" against "a100" gives runs of length 2 and 3, so a99 sorts first.
            if (ra.size() != rb.size())
                return ra.size() < rb.size() ? -1 : 1;
            const int order = ra.compare(rb);
            if (order != 0)
                return order;
            i = ei;
            j = ej;
            continue;
        }
        const QChar ca = a[i].toCaseFolded(), cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name runs out first, the one with fewer characters left sorts first, so "ab" comes
    // before "abc".
    return (a.size() - i) - (b.size() - j);
}

} // namespace

void sortEntries(QVector<RemoteEntry> &entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const RemoteEntry &a, const RemoteEntry &b) {
        if (a.isFolder() != b.isFolder())
            return a.isFolder();
        const int order = naturalCompare(a.name, b.name);
        // Names that naturalCompare calls equal, such as "A" and "a" or "x01" and "x1", fall back
        // to plain string order.
        return order != 0 ? order < 0 : a.name < b.name;
    });
}

// Empty parts are dropped, "." is skipped and ".." never climbs above the root. For example,
// "/a/./b/../c/" becomes "/a/c", "../x" becomes "/x" and "" becomes "/".
QString cleanPath(const QString &path)
{
    QStringList out;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << part;
    }
    return QLatin1Char('/') + out.join(QLatin1Char('/'));
}

QString joinPath(const QString &folder, const QString &name)
{
    const QString base = cleanPath(folder);
    // The root already ends in '/', so "x" joined to "/" gives "/x", not "//x".
    return base == QLatin1String("/") ? base + name : base + QLatin1Char('/') + name;
}

QString parentPath(const QString &path)
{
    const QString clean = cleanPath(path);
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    // A slash at index 0 means a top-level path, so "/a" and "/" both give "/".
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

bool isValidName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace files
