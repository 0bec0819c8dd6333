// The installer script run for real in a temporary folder: it waits for the
// given process, replaces a stand-in program (or its folder's contents from a
// ZIP), starts it again and logs each step; a package that would write
// outside its folder stops it before anything changes.
#include "updateinstaller.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The script writes the given version into "started" in its working folder, which tells apart
// which copy was run.
QByteArray standin(const char *version)
{
    return QByteArray("#!/bin/sh\necho ") + version + " > started\n";
}

// Creates missing parent folders first, and returns true only if the file opened and every byte
// was written.
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, so a missing file reads the same as an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file, link and folder below `root` with its content, for "unchanged".
QString snapshot(const QString &root)
{
    QStringList lines;
    // Hidden and system entries are included, and links are reported by their target rather than
    // followed, so any added, removed or changed entry alters the text.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        lines << QDir(root).relativeFilePath(path) + QLatin1Char(' ') +
                     (info.isSymLink() ? QStringLiteral("->") + info.symLinkTarget()
                      : info.isDir()   ? QStringLiteral("dir")
                                       : QString::fromLatin1(
                                             QCryptographicHash::hash(read(path), QCryptographicHash::Sha256).toHex()));
    }
    // Sorting removes any dependence on the iterator's order, so two snapshots of an unchanged
    // tree compare equal.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// A ZIP made by Python's zipfile, so entries can carry any name and links.
bool makeZip(const QString &zip, const QString &entries)
{
    // The entries are "kind|name|data" items joined by ';'. split('|', 2) lets the data hold '|'
    // but not ';'. The upper 16 bits of external_attr carry the Unix mode (0o120777 link, 0o40755
    // folder plus the 0x10 DOS folder flag, 0o100755 executable file), and create_system 3 marks
    // those modes as Unix ones; a link's data is its target.
    const QString script = QStringLiteral(R"PY(
import sys, zipfile
out, entries = sys.argv[1], sys.argv[2].split(';')
with zipfile.ZipFile(out, 'w') as z:
    for e in entries:
        kind, name, data = e.split('|', 2)
        info = zipfile.ZipInfo(name)
        if kind == 'link':
            info.external_attr = (0o120777 << 16)
        elif kind == 'dir':
            info.external_attr = (0o40755 << 16) | 0x10
        else:
            info.external_attr = (0o100755 << 16)
        info.create_system = 3
        z.writestr(info, data)
)PY");
    // QProcess::execute returns the exit code, and -1 or -2 when python3 crashed or could not
    // start, so only 0 counts as success.
    return QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, zip, entries}) == 0;
}

} // namespace

class TestUpdateInstaller : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // The program name is always "standin"; tempDir is m_tmp, where the log and any varel_upd_*
    // working entries are looked for.
    platform::InstallerParams params(const QString &appDir, const QString &package, qint64 pid) const
    {
        platform::InstallerParams p;
        p.pid = pid;
        p.package = package;
        p.appDir = appDir;
        p.exe = QStringLiteral("standin");
        p.tempDir = m_tmp.path();
        return p;
    }

    QString logPath() const { return QDir(m_tmp.path()).filePath(QString::fromLatin1(platform::kInstallerLogName)); }

    // Runs the script to its end, as the program's hand-over would, and returns its log.
    QString run(const platform::InstallerParams &p)
    {
        // The old log is removed first, so the returned text belongs to this run only.
        QFile::remove(logPath());
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), platform::posixInstallerScript(p)});
        if (!sh.waitForFinished(30000))
            return QStringLiteral("script did not end");
        return QString::fromUtf8(read(logPath()));
    }

    // The restarted stand-in writes "started"; give it a moment.
    static QByteArray startedMark(const QString &appDir)
    {
        const QString mark = QDir(appDir).filePath(QStringLiteral("started"));
        // Polls at most 50 times, 100 ms apart, which allows the restarted program up to 5
        // seconds.
        for (int i = 0; i < 50 && !QFile::exists(mark); ++i)
            QTest::qWait(100);
        return read(mark).trimmed();
    }

private slots:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void replacesTheProgramAfterTheProcessEnds_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::newRow("plain") << "app";
        // Each name holds characters a shell would act on, and the test expects the script to
        // treat them as plain text.
        QTest::newRow("blanks, quotes and dollars") << "my app 'it''s' \"q\" $HOME $(touch x) `id`";
        QTest::newRow("a placeholder in the name") << "dir @EXE@ @PKG@";
    }

    void replacesTheProgramAfterTheProcessEnds()
    {
        QFETCH(QString, folderName);
        QTemporaryDir root;
        const QString appDir = QDir(root.path()).filePath(folderName);
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("standin")), standin("v1")));
        const QString package = QDir(root.path()).filePath(folderName + QStringLiteral(" pkg.exe"));
        QVERIFY(write(package, standin("v2")));

        // The script waits on the "sleep 1" process. After 300 ms the old program must still be in
        // place; the script must then finish within 20 seconds of sleep ending.
        QFile::remove(logPath());
        QProcess running;
        running.start(QStringLiteral("sleep"), {QStringLiteral("1")});
        QVERIFY(running.waitForStarted());
        const qint64 pid = running.processId();
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), platform::posixInstallerScript(params(appDir, package, pid))});
        QVERIFY(sh.waitForStarted());
        // Nothing is replaced while the program still runs.
        QTest::qWait(300);
        QCOMPARE(read(QDir(appDir).filePath(QStringLiteral("standin"))), standin("v1"));
        QVERIFY(running.waitForFinished(5000));
        QVERIFY(sh.waitForFinished(20000));

        QCOMPARE(read(QDir(appDir).filePath(QStringLiteral("standin"))), standin("v2"));
        QVERIFY(QFileInfo(QDir(appDir).filePath(QStringLiteral("standin"))).isExecutable());
        QCOMPARE(startedMark(appDir), QByteArray("v2"));
        const QStringList log = QString::fromUtf8(read(logPath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Exactly four log lines are expected: start, the parameters, copied and restarted, each
        // opening with a "YYYY-MM-DDTHH:MM:SS " timestamp.
        QCOMPARE(log.size(), 4);
        const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d "));
        for (const QString &line : log)
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
        QVERIFY(log.at(0).endsWith(QStringLiteral(" start")));
        // The two-argument arg() fills %2 and %3 in one pass, so a '%' sign inside the package or
        // folder path could not be substituted again.
        QVERIFY2(log.at(1).endsWith(QStringLiteral(" pid=%1 pkg=%2 app=%3 exe=standin").arg(pid).arg(package, appDir)),
                 qPrintable(log.at(1)));
        QVERIFY(log.at(2).endsWith(QStringLiteral(" copied")));
        QVERIFY(log.at(3).endsWith(QStringLiteral(" restarted")));
        // No stray files from a folder name the shell would have expanded.
        QVERIFY(!QFile::exists(QDir(root.path()).filePath(QStringLiteral("x"))));
        // Only "standin" and "started" may remain, hidden files counted, so no backup or working
        // copy is left beside the program.
        QCOMPARE(QDir(appDir).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    void zipReplacesTheFolderContents_data()
    {
        QTest::addColumn<QString>("entries");
        // A package whose entries all sit in one top folder "pkg/" must land in appDir without
        // that folder, as the check on "pkg" later confirms.
        QTest::newRow("in one top folder") << "dir|pkg/|;file|pkg/standin|" + QString::fromLatin1(standin("v3")) +
                                                  ";file|pkg/lib/new.txt|new;file|pkg/data.txt|fresh";
        QTest::newRow("at the top") << "file|standin|" + QString::fromLatin1(standin("v3")) +
                                           ";file|lib/new.txt|new;file|data.txt|fresh";
        // The link "current" points to "lib" inside the package, so it must be accepted.
        QTest::newRow("a link that stays inside") << "file|standin|" + QString::fromLatin1(standin("v3")) +
                                                         ";file|lib/new.txt|new;file|data.txt|fresh;link|current|lib";
    }

    void zipReplacesTheFolderContents()
    {
        QFETCH(QString, entries);
        QTemporaryDir root;
        const QString appDir = QDir(root.path()).filePath(QStringLiteral("app folder"));
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("standin")), standin("v1")));
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("data.txt")), "old"));
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("keep.txt")), "kept"));
        // The upper-case ".ZIP" ending must still be unpacked as a ZIP.
        const QString zip = QDir(root.path()).filePath(QStringLiteral("update.ZIP"));
        QVERIFY(makeZip(zip, entries));
        const QString log = run(params(appDir, zip, 999999999));
        QVERIFY2(log.contains(QStringLiteral(" restarted")) && !log.contains(QStringLiteral("ERROR")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(" src=")), qPrintable(log));
        QCOMPARE(read(QDir(appDir).filePath(QStringLiteral("data.txt"))), QByteArray("fresh"));
        QCOMPARE(read(QDir(appDir).filePath(QStringLiteral("lib/new.txt"))), QByteArray("new"));
        // keep.txt, which the package does not contain, survives the update, while data.txt is
        // replaced and lib/new.txt is added.
        QCOMPARE(read(QDir(appDir).filePath(QStringLiteral("keep.txt"))), QByteArray("kept"));
        QVERIFY(!QFile::exists(QDir(appDir).filePath(QStringLiteral("pkg"))));
        QCOMPARE(startedMark(appDir), QByteArray("v3"));
        // The rebuilt folder took the old one's place; nothing is left beside it or in the temporary folder.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 2);
        QVERIFY(QDir(m_tmp.path()).entryList({QStringLiteral("varel_upd_*")}, QDir::AllEntries).isEmpty());
    }

    void unsafePackageChangesNothing_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("why");
        // Every row contains a valid "standin", so the refusal must come from the other entry
        // alone.
        const QString ok = "file|standin|" + QString::fromLatin1(standin("v9")) + ";";
        // "why" is a substring the ERROR line must contain: "leaves the folder" for entry paths,
        // "link" for link targets.
        QTest::newRow("parent entry") << ok + "file|../evil.txt|x"
                                      << "leaves the folder";
        QTest::newRow("nested parent entry") << ok + "file|pkg/../../evil.txt|x"
                                             << "leaves the folder";
        // A backslash must count as a path separator, so "..\\evil.txt" is refused like
        // "../evil.txt".
        QTest::newRow("backslash parent entry") << ok + "file|..\\evil.txt|x"
                                                << "leaves the folder";
        QTest::newRow("absolute entry") << ok + "file|/tmp/varel-evil.txt|x"
                                        << "leaves the folder";
        QTest::newRow("link to an absolute path") << ok + "link|etc|/etc"
                                                  << "link";
        QTest::newRow("link that climbs out") << ok + "link|up|../../.."
                                              << "link";
    }

    void unsafePackageChangesNothing()
    {
        QFETCH(QString, entries);
        QFETCH(QString, why);
        QTemporaryDir root;
        const QString appDir = QDir(root.path()).filePath(QStringLiteral("app"));
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("standin")), standin("v1")));
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("data.txt")), "old"));
        const QString before = snapshot(root.path());
        // The ZIP sits in m_tmp, outside root, so it takes no part in the before and after
        // snapshots.
        const QString zip = QDir(m_tmp.path()).filePath(QStringLiteral("bad.zip"));
        QVERIFY(makeZip(zip, entries));
        const QString log = run(params(appDir, zip, 999999999));
        QVERIFY2(log.contains(QStringLiteral("ERROR ")) && log.contains(why), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("copied")));
        // The whole tree under root must be byte for byte as before: no "copied" in the log, no
        // restart, and no working entries left in m_tmp.
        QCOMPARE(snapshot(root.path()), before);
        QVERIFY(!QFile::exists(QDir(root.path()).filePath(QStringLiteral("evil.txt"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/varel-evil.txt")));
        QVERIFY(!QFile::exists(QDir(appDir).filePath(QStringLiteral("started"))));
        QVERIFY(QDir(m_tmp.path()).entryList({QStringLiteral("varel_upd_*")}, QDir::AllEntries).isEmpty());
    }

    void missingPackageLogsAnError()
    {
        QTemporaryDir root;
        const QString appDir = QDir(root.path()).filePath(QStringLiteral("app"));
        QVERIFY(write(QDir(appDir).filePath(QStringLiteral("standin")), standin("v1")));
        // The package path names a file that was never written.
        const QString log = run(params(appDir, QDir(root.path()).filePath(QStringLiteral("gone.exe")), 999999999));
        QVERIFY2(log.contains(QStringLiteral("ERROR package not found")), qPrintable(log));
        // The error leaves the installed program at v1.
        QCOMPARE(read(QDir(appDir).filePath(QStringLiteral("standin"))), standin("v1"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_updateinstaller.moc"
