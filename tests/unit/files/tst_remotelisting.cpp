// Listings as a phone prints them (find + stat records, error lines between
// them) read back into entries: names that hold blanks, quotes, '$', line
// feeds, Chinese, '|' or a record of their own never change another field.
#include "files/filemanagerviewmodel.h"
#include "files/remotefilemodel.h"
#include "files/remotelisting.h"

#include <QtTest>

using files::Listing;
using files::RemoteEntry;

// Registers QVector<RemoteEntry> as a meta-type, so QTest::addColumn and QFETCH can carry a whole
// list of expected entries in one data row.
Q_DECLARE_METATYPE(QVector<RemoteEntry>)

namespace {

// Both record() and parse() use this marker. The forged-record row gives its inner record a
// different marker and still expects one entry, so a record only counts when it carries this
// marker.
const QString kMarker = QStringLiteral("VGC0123456789abcdef01234567");

// One record the way `stat -c` prints the listing's format.
QString record(const QString &perms, qint64 size, qint64 time, const QString &owner, const QString &group,
               const QString &name, const QString &marker = kMarker)
{
    // The marker opens and closes each record, fields are split by '|', and the name carries
    // find's "./" prefix. Example: record("-rw-rw----", 12, 1700000000, "shell", "shell", "a.txt")
    // gives marker|-rw-rw----|12|1700000000|shell|shell|./a.txt|marker and a line feed. Names may
    // hold '|' or line feeds, so the rows expect the closing marker, not a separator, to end a
    // name.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|./%7|%1\n")
        .arg(marker, perms, QString::number(size), QString::number(time), owner, group, name);
}

// The defaults for time, owner and group match most records, so rows spell out only what differs.
// The kind is given here by hand, while the parser has to derive it from the permissions, as the
// links row checks.
RemoteEntry entry(const QString &name, RemoteEntry::Kind kind, const QString &perms, qint64 size,
                  qint64 time = 1700000000, const QString &owner = QStringLiteral("shell"),
                  const QString &group = QStringLiteral("shell"))
{
    RemoteEntry e;
    e.name = name;
    e.kind = kind;
    e.permissions = perms;
    e.size = size;
    e.mtime = time;
    e.owner = owner;
    e.group = group;
    return e;
}

} // namespace

// QtTest runs each row added in a foo_data slot through the slot foo of the same name.
class TestRemoteListing : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void markersDiffer();
    void sorting();
    void paths_data();
    void paths();
    void names_data();
    void names();
    void pullReason_data();
    void pullReason();
    void sizeText_data();
    void sizeText();
};

// A row gives the raw text of a listing, the entries it must yield in order, and the non-record
// lines it must report in order.
void TestRemoteListing::parse_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QVector<RemoteEntry>>("entries");
    QTest::addColumn<QStringList>("problems");

    const QString rw = QStringLiteral("-rw-rw----");
    // Empty output yields no entries and no problems.
    QTest::newRow("empty folder") << QString() << QVector<RemoteEntry>{} << QStringList{};
    QTest::newRow("file and folder") << record(rw, 12, 1700000000, "shell", "shell", "a.txt") +
                                            record("drwxrwx--x", 3488, 1700000001, "root", "everybody", "DCIM")
                                     << QVector<RemoteEntry>{entry("a.txt", RemoteEntry::File, rw, 12),
                                                             entry("DCIM", RemoteEntry::Folder, "drwxrwx--x", 3488,
                                                                   1700000001, "root", "everybody")}
                                     << QStringList{};
    // Each awkward name is followed by a plain "after" record. A name that swallowed the next
    // record, or was split into two, therefore shows up as a wrong count or a wrong second entry.
    const QStringList awkward = {
        QStringLiteral("two  blanks "),         QStringLiteral("it's \"quoted\""),
        QStringLiteral("$HOME `id` $(reboot)"), QStringLiteral("line\nfeed"),
        QStringLiteral("\nleading feed"),       QStringLiteral("照片 2024"),
        QStringLiteral("bar|in|name"),          QStringLiteral("-rf"),
        QStringLiteral("trailing\n"),
    };
    for (const QString &name : awkward) {
        // QString::replace works in place, so the row title is made from a copy and the name in
        // the row's data keeps its real line feeds. The "\\n" keeps the title on one printable
        // line.
        QTest::newRow(qPrintable(QStringLiteral("name ") + QString(name).replace('\n', "\\n")))
            << record(rw, 5, 1700000000, "shell", "shell", name) + record(rw, 6, 1700000000, "shell", "shell", "after")
            << QVector<RemoteEntry>{entry(name, RemoteEntry::File, rw, 5), entry("after", RemoteEntry::File, rw, 6)}
            << QStringList{};
    }
    // A name built to look like a whole record of another listing stays one name.
    const QString forged =
        QStringLiteral("x\n") +
        record(rw, 999, 1, "root", "root", "forged", QStringLiteral("VGCffffffffffffffffffffffff")).chopped(1);
    // The name is "x", a line feed, and then a full record with another marker. chopped(1) drops
    // that inner record's line feed, so the outer kMarker close follows it directly. All of that
    // text is expected back as a single name.
    QTest::newRow("name holding another listing's record")
        << record(rw, 1, 1700000000, "shell", "shell", forged)
        << QVector<RemoteEntry>{entry(forged, RemoteEntry::File, rw, 1)} << QStringList{};
    // Only the first permission character differs between these records: l, c, b, p and s map to
    // the five kinds expected below.
    QTest::newRow("links, devices, pipes, sockets")
        << record("lrwxrwxrwx", 11, 1700000000, "root", "root", "etc") +
               record("crw-rw-rw-", 0, 1700000000, "root", "root", "null") +
               record("brw-------", 0, 1700000000, "root", "root", "sda") +
               record("prw-------", 0, 1700000000, "root", "root", "fifo") +
               record("srw-rw----", 0, 1700000000, "root", "root", "sock")
        << QVector<RemoteEntry>{entry("etc", RemoteEntry::Link, "lrwxrwxrwx", 11, 1700000000, "root", "root"),
                                entry("null", RemoteEntry::CharDevice, "crw-rw-rw-", 0, 1700000000, "root", "root"),
                                entry("sda", RemoteEntry::BlockDevice, "brw-------", 0, 1700000000, "root", "root"),
                                entry("fifo", RemoteEntry::Fifo, "prw-------", 0, 1700000000, "root", "root"),
                                entry("sock", RemoteEntry::Socket, "srw-rw----", 0, 1700000000, "root", "root")}
        << QStringList{};
    // Error lines before and after a record are collected as problems in the order they appear.
    // The last one has no line feed, and the record between them is still read.
    QTest::newRow("permission errors around records")
        << QStringLiteral("find: ./private: Permission denied\n") + record(rw, 2, 1700000000, "shell", "shell", "ok") +
               QStringLiteral("find: ./other: Permission denied")
        << QVector<RemoteEntry>{entry("ok", RemoteEntry::File, rw, 2)}
        << QStringList{"find: ./private: Permission denied", "find: ./other: Permission denied"};
    // A listing that is only an error line gives no entries and reports that line as it stands.
    QTest::newRow("folder not readable") << QStringLiteral("find: .: Permission denied") << QVector<RemoteEntry>{}
                                         << QStringList{"find: .: Permission denied"};
    // The shell's own failure to enter the folder is also reported verbatim, not as a cut-off
    // record.
    QTest::newRow("folder missing") << QStringLiteral("/system/bin/sh: cd: /sdcard/gone: No such file or directory")
                                    << QVector<RemoteEntry>{}
                                    << QStringList{"/system/bin/sh: cd: /sdcard/gone: No such file or directory"};
    // Only the "./" prefix is stripped, so an entry found below the folder keeps its relative
    // path, "sub/inner file", as its name.
    QTest::newRow("deep listing keeps the path below")
        << record("drwxrwx--x", 0, 1700000000, "shell", "shell", "sub") +
               record(rw, 3, 1700000000, "shell", "shell", "sub/inner file")
        << QVector<RemoteEntry>{entry("sub", RemoteEntry::Folder, "drwxrwx--x", 0),
                                entry("sub/inner file", RemoteEntry::File, rw, 3)}
        << QStringList{};
    // The output ends inside a record that has its opening marker but no closing one. The complete
    // record before it survives, and one "cut-off listing record" problem is reported.
    QTest::newRow("record cut off by a vanished phone")
        << record(rw, 2, 1700000000, "shell", "shell", "ok") + kMarker + QStringLiteral("|-rw-rw----|5|17000")
        << QVector<RemoteEntry>{entry("ok", RemoteEntry::File, rw, 2)} << QStringList{"cut-off listing record"};
    // This record has its markers, but its size and time ("x", "y") are not numbers. The problem
    // text quotes the fields from the permissions through the group, and the good record after it
    // is still read.
    QTest::newRow("garbled fields are refused, the rest kept")
        << kMarker + QStringLiteral("|-rw|x|y|a|b|./bad|") + kMarker + "\n" +
               record(rw, 2, 1700000000, "shell", "shell", "ok")
        << QVector<RemoteEntry>{entry("ok", RemoteEntry::File, rw, 2)}
        << QStringList{"unreadable listing record: -rw|x|y|a|b"};
}

void TestRemoteListing::parse()
{
    QFETCH(QString, output);
    QFETCH(QVector<RemoteEntry>, entries);
    QFETCH(QStringList, problems);
    // The step runner hands over its text trimmed, which may eat a final name's line feed's record end.
    const Listing listing = files::parseListing(output.trimmed(), kMarker);
    // Problems are compared first and the counts next, so a failure reports the coarsest
    // difference before any single entry.
    QCOMPARE(listing.problems, problems);
    QCOMPARE(listing.entries.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        // Comparing the names with QCOMPARE prints both names on a mismatch. The full equality
        // check below covers every other field and can only report the name it is given.
        QCOMPARE(listing.entries.at(i).name, entries.at(i).name);
        QVERIFY2(listing.entries.at(i) == entries.at(i), qPrintable(entries.at(i).name));
    }
}

// A hundred markers are drawn, none may repeat, and each must lack '|' (the field separator) and
// '%' (which starts a stat -c directive); a single quote is refused as well.
void TestRemoteListing::markersDiffer()
{
    QSet<QString> seen;
    for (int i = 0; i < 100; ++i) {
        const QString marker = files::newMarker();
        QVERIFY(!marker.contains('|') && !marker.contains('%') && !marker.contains('\''));
        QVERIFY(!seen.contains(marker));
        seen.insert(marker);
    }
}

// The names start deliberately shuffled and in mixed case, so the expected order checks case
// handling and numeric handling together.
void TestRemoteListing::sorting()
{
    QVector<RemoteEntry> entries = {
        entry("b10.txt", RemoteEntry::File, "-rw-rw----", 1), entry("B2.txt", RemoteEntry::File, "-rw-rw----", 1),
        entry("zeta", RemoteEntry::Folder, "drwxrwx--x", 0),  entry("Alpha", RemoteEntry::Folder, "drwxrwx--x", 0),
        entry("a.txt", RemoteEntry::File, "-rw-rw----", 1),
    };
    files::sortEntries(entries);
    QStringList names;
    for (const RemoteEntry &e : entries)
        names << e.name;
    // Folders come before files. Within each group the order ignores case and compares runs of
    // digits by value, so B2.txt precedes b10.txt, where plain character order would put b10.txt
    // first.
    QCOMPARE(names, (QStringList{"Alpha", "zeta", "a.txt", "B2.txt", "b10.txt"}));
}

// Each row joins a folder and a name, then takes the parent of the joined path, which must lead
// back to the normalised folder.
void TestRemoteListing::paths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("parentOfJoined");
    QTest::newRow("root") << "/"
                          << "sdcard"
                          << "/sdcard"
                          << "/";
    // A trailing slash on the folder gives no doubled slash, and the parent has no trailing slash.
    QTest::newRow("trailing slash") << "/sdcard/"
                                    << "a b"
                                    << "/sdcard/a b"
                                    << "/sdcard";
    // The doubled slash collapses, "." disappears and ".." removes DCIM, so the folder normalises
    // to /sdcard/Download before x is appended.
    QTest::newRow("dots and doubles") << "/sdcard//./DCIM/../Download"
                                      << "x"
                                      << "/sdcard/Download/x"
                                      << "/sdcard/Download";
    // A line feed inside a name passes through both the join and the parent step unchanged.
    QTest::newRow("name with a line feed") << "/sdcard"
                                           << "a\nb"
                                           << "/sdcard/a\nb"
                                           << "/sdcard";
}

void TestRemoteListing::paths()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, joined);
    QFETCH(QString, parentOfJoined);
    QCOMPARE(files::joinPath(folder, name), joined);
    QCOMPARE(files::parentPath(joined), parentOfJoined);
    // The parent of the root is the root itself, so walking upwards stops there.
    QCOMPARE(files::parentPath(QStringLiteral("/")), QStringLiteral("/"));
}

// Blanks, quotes, '$' and non-Latin letters are all allowed. An empty name, a slash, "." and ".."
// are refused.
void TestRemoteListing::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "photo.jpg" << true;
    QTest::newRow("blanks quotes dollar") << "it's $x \"y\"" << true;
    QTest::newRow("chinese") << "新建文件夹" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
}

void TestRemoteListing::names()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(files::isValidName(name), valid);
}

// Each row pairs adb's pull output with the short reason the view model must show.
void TestRemoteListing::pullReason_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");
    // Everything up to and including "remote " is dropped, leaving "open failed: Permission
    // denied".
    QTest::newRow("permission")
        << "adb: error: failed to copy '/sdcard/a' to '/tmp/a': remote open failed: Permission denied"
        << "open failed: Permission denied";
    // Apostrophes inside the quoted paths do not change the reason, so the cut cannot rely on
    // pairing the quotes.
    QTest::newRow("quote in names")
        << "adb: error: failed to copy '/sdcard/it's' to '/tmp/it's': remote open failed: Permission denied"
        << "open failed: Permission denied";
    // For a failed stat, only the text after the path's closing quote and colon is kept.
    QTest::newRow("gone") << "adb: error: failed to stat remote object '/sdcard/x': No such file or directory"
                          << "No such file or directory";
    // A line without adb's "error:" prefix is returned whole.
    QTest::newRow("phone gone") << "adb: device '127.0.0.1:5' not found"
                                << "adb: device '127.0.0.1:5' not found";
    // Only the error line counts: the progress line before it is ignored, and the "adb: error: "
    // prefix is removed.
    QTest::newRow("progress then error") << "[ 10%] /sdcard/a\nadb: error: local write failed: No space left on device"
                                         << "local write failed: No space left on device";
}

void TestRemoteListing::pullReason()
{
    QFETCH(QString, output);
    QFETCH(QString, reason);
    QCOMPARE(files::FileManagerViewModel::pullFailureReason(output), reason);
}

// Units step by 1024. 1536 bytes is 1.5 × 1024, so "1.5 KB". The small figures 1.5 and 5.0 keep
// one decimal, while 300 MB shows none.
void TestRemoteListing::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("bytes") << qint64(512) << "512 B";
    QTest::newRow("kilo") << qint64(1536) << "1.5 KB";
    QTest::newRow("mega") << qint64(300) * 1024 * 1024 << "300 MB";
    QTest::newRow("giga") << qint64(5) * 1024 * 1024 * 1024 << "5.0 GB";
}

void TestRemoteListing::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(files::RemoteFileModel::sizeText(bytes), text);
}

// No GUI application is needed. The .moc include is required because the Q_OBJECT class is
// declared inside this .cpp file.
QTEST_GUILESS_MAIN(TestRemoteListing)
#include "tst_remotelisting.moc"
