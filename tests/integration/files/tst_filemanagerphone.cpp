// The file manager's view model on a simulated phone through the real adb.
// Every awkward name goes the whole way: pushed from this PC, listed back
// with its size, pulled byte for byte, renamed and deleted, and nothing else
// on the phone changes; a folder pull keeps going past a file it may not
// read and says so beside it; listing errors come back in the phone's words.
#include "appidentity.h"
#include "files/filemanagerviewmodel.h"
#include "files/remotefilemodel.h"
#include "files/transferlistmodel.h"
#include "operations/operations.h"
#include "phonesimfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using files::FileManagerViewModel;
using files::RemoteFileModel;
using files::TransferListModel;
using testsupport::PhoneSimFixture;

namespace {

// The bytes start with the name's UTF-8 and go on with 70000 + 31 × length bytes of (i × 7 +
// length) & 0xff, so every name gets its own size and bytes outside plain text; "-rf", for
// example, gives 3 + 70093 = 70096 bytes.
QByteArray bytesFor(const QString &name)
{
    // Different contents and sizes a name, binary bytes included.
    QByteArray data = name.toUtf8();
    for (int i = 0; i < 70000 + name.size() * 31; ++i)
        data.append(char((i * 7 + name.size()) & 0xff));
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write counts as failure, because the written count must equal the whole size.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>" rather than as empty, so a failed
    // comparison shows the file was absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The names listed, in the order of `expected` when they are the same set.
QStringList names(const FileManagerViewModel &vm)
{
    QStringList out;
    for (const files::RemoteEntry &e : vm.entryModel()->entries())
        out << e.name;
    // Sorting makes the result independent of the model's listing order; callers compare it with a
    // one-name list or with a list passed through sorted().
    out.sort();
    return out;
}

// The list is taken by value, so the caller's own list is left unsorted.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class TestFileManagerPhone : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_sim;
    // The operations core is made once and shared by every view model the test functions build.
    std::unique_ptr<operations::Operations> m_core;

    // Lists `path` and waits for it.
    bool list(FileManagerViewModel &vm, const QString &path)
    {
        vm.open(path);
        // This succeeds only when loading ends within 20 s and the view model's path is the one
        // asked for. A listing that fails still sets the path, so the error has to be checked
        // separately.
        return QTest::qWaitFor([&] { return !vm.loading(); }, 20000) && vm.path() == path;
    }
    // Runs an operation and waits for its end (and the listing after it).
    bool finished(FileManagerViewModel &vm, const QString &started, QSignalSpy &spy)
    {
        // An operation returns an empty string when it is accepted. Any other text is its refusal,
        // which is logged before the wait is given up.
        if (!started.isEmpty()) {
            qWarning() << "refused:" << started;
            return false;
        }
        // Both conditions are needed: the spy proves the operation ended, and loading false proves
        // the listing made after it has arrived.
        return QTest::qWaitFor([&] { return spy.count() > 0 && !vm.loading(); }, 60000);
    }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        PhoneSimFixture::Options o;
        o.phones = 1;
        m_sim = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
        m_sim->useAdbEnvironmentHere();
        m_core = std::make_unique<operations::Operations>();
    }
    void cleanupTestCase()
    {
        // The core is destroyed before the simulated phones, the reverse of the order they were
        // made in.
        m_core.reset();
        m_sim.reset();
    }

    // Each row holds a name that a shell or adb could split, expand or read as an option. The rows
    // cover repeated and trailing blanks, quotes, $ and backquote, a line feed, non-ASCII text, a
    // leading dash, pipes and semicolons, and glob characters.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << QStringLiteral("two  blanks and a trailing one ");
        QTest::newRow("quotes") << QStringLiteral("it's a \"quoted\" name");
        QTest::newRow("dollar and backquote") << QStringLiteral("$HOME `reboot` $(rm -rf sdcard)");
        QTest::newRow("line feed") << QStringLiteral("first line\nsecond line");
        QTest::newRow("chinese") << QStringLiteral("照片 二〇二四年.jpg");
        QTest::newRow("leading dash") << QStringLiteral("-rf");
        QTest::newRow("bar and semicolon") << QStringLiteral("a|b; echo c && d");
        QTest::newRow("glob characters") << QStringLiteral("*.txt ?");
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        const QString serial = m_sim->serial(0);
        // Each row works in its own folder named after its data tag, such as
        // "/sdcard/Download/trip leading dash", so rows never see one another's files.
        const QString folder = QStringLiteral("/sdcard/Download/trip ") + QTest::currentDataTag();
        // The bystander holds "keep" and is read back at the end to prove that no operation
        // touched it.
        QVERIFY(m_sim->adbShell(0, QStringLiteral("mkdir -p '%1' && echo keep > '%1/bystander'").arg(folder)).ok());

        QTemporaryDir local;
        QVERIFY(local.isValid());
        const QByteArray data = bytesFor(name);
        QVERIFY(writeFile(local.filePath(name), data));

        FileManagerViewModel vm(m_core.get());
        QSignalSpy done(&vm, &FileManagerViewModel::operationFinished);
        vm.setSerial(serial);
        QVERIFY(list(vm, folder));
        QCOMPARE(names(vm), QStringList{"bystander"});

        // Push: the name arrives as it is, with its size.
        QVERIFY(finished(vm, vm.push({QUrl::fromLocalFile(local.filePath(name)).toString()}), done));
        // Argument 2 of operationFinished is compared as the count that failed: 0 here, and 1
        // after the refused second push.
        QCOMPARE(done.takeFirst().at(2).toInt(), 0);
        QCOMPARE(names(vm), sorted({name, "bystander"}));
        QCOMPARE(vm.entryModel()->entry(name)->size, qint64(data.size()));
        QCOMPARE(vm.entryModel()->entry(name)->kind, files::RemoteEntry::File);
        // A second push of the same name is refused beside the file, the phone's file kept.
        QVERIFY(finished(vm, vm.push({local.filePath(name)}), done));
        QCOMPARE(done.takeFirst().at(2).toInt(), 1);
        // Row 0 of the transfer model is the refused push.
        QCOMPARE(vm.transferModel()->state(0), TransferListModel::Failed);

        // Pull: byte-identical on this PC.
        QTemporaryDir back;
        QVERIFY(finished(vm, vm.pull({name}, back.path()), done));
        // Argument 1 is compared as the count transferred: one file here.
        QCOMPARE(done.takeFirst().at(1).toInt(), 1);
        // The pulled copy must match the pushed bytes exactly, including the binary tail written
        // by bytesFor.
        QCOMPARE(readFile(back.filePath(name)), data);

        // Rename and delete change that name only.
        const QString renamed = name + QStringLiteral(" renamed");
        QVERIFY(finished(vm, vm.rename(name, renamed), done));
        QCOMPARE(done.takeFirst().at(2).toInt(), 0);
        // After the rename only the renamed name and the bystander are listed, so the rename made
        // no copy and touched nothing else.
        QCOMPARE(names(vm), sorted({renamed, "bystander"}));
        QVERIFY(finished(vm, vm.remove({renamed}), done));
        QCOMPARE(done.takeFirst().at(2).toInt(), 0);
        QCOMPARE(names(vm), QStringList{"bystander"});

        // A folder of that name too.
        QVERIFY(finished(vm, vm.makeFolder(name), done));
        // The spy is cleared here. Without this, the next finished() call would see this old
        // emission and return as soon as loading stops, before the removal has ended.
        done.clear();
        QCOMPARE(vm.entryModel()->entry(name)->kind, files::RemoteEntry::Folder);
        // A name that already exists is refused at once, so the call returns its reason without
        // running anything.
        QVERIFY(!vm.makeFolder(name).isEmpty()); // refused: it exists
        vm.openEntry(name);
        QVERIFY(QTest::qWaitFor([&] { return !vm.loading(); }, 20000));
        // Opening the entry joins it to the current path with a single '/'.
        QCOMPARE(vm.path(), folder + QLatin1Char('/') + name);
        QVERIFY(vm.error().isEmpty());
        QCOMPARE(vm.entryModel()->rowCount(), 0);
        vm.up();
        QVERIFY(QTest::qWaitFor([&] { return !vm.loading(); }, 20000));
        QCOMPARE(vm.path(), folder);
        QVERIFY(finished(vm, vm.remove({name}), done));
        QCOMPARE(names(vm), QStringList{"bystander"});
        // Checking the bystander's content shows that nothing outside the name under test changed,
        // even with shell characters in that name.
        QCOMPARE(m_sim->adbShell(0, QStringLiteral("cat '%1/bystander'").arg(folder)).outText(),
                 QStringLiteral("keep"));
    }

    // A folder with folders inside and one file the shell user may not read:
    // the rest arrives intact, the refused one is named with adb's reason.
    void pullFolder()
    {
        const QString serial = m_sim->serial(0);
        QTemporaryDir tree;
        // The tree mixes nested folders, a space, non-ASCII text and an apostrophe. "secret.bin"
        // is the file made unreadable on the phone.
        const QStringList files = {"top.bin", "sub/one two.bin", "sub/deeper/照片.bin", "sub/deeper/it's.bin",
                                   "secret.bin"};
        for (const QString &f : files) {
            // Each file's parent folder under "album" is made first, because writeFile does not
            // create folders.
            QVERIFY(QDir().mkpath(QFileInfo(tree.filePath("album/" + f)).path()));
            QVERIFY(writeFile(tree.filePath("album/" + f), bytesFor(f)));
        }
        QVERIFY(m_sim->adbShell(0, QStringLiteral("mkdir -p /sdcard/pulls")).ok());

        FileManagerViewModel vm(m_core.get());
        QSignalSpy done(&vm, &FileManagerViewModel::operationFinished);
        vm.setSerial(serial);
        QVERIFY(list(vm, QStringLiteral("/sdcard/pulls")));
        QVERIFY(finished(vm, vm.push({tree.filePath("album")}), done));
        QCOMPARE(done.takeFirst().at(2).toInt(), 0);
        QCOMPARE(vm.entryModel()->entry("album")->kind, files::RemoteEntry::Folder);
        // adb push carries no empty folder; the phone makes one itself.
        QVERIFY(m_sim
                    ->adbShell(0, QStringLiteral("chmod 000 /sdcard/pulls/album/secret.bin && "
                                                 "mkdir '/sdcard/pulls/album/empty folder'"))
                    .ok());

        QTemporaryDir dest;
        // With a file already named "album" in the destination, the pulled folder is expected to
        // arrive as "album (2)".
        QVERIFY(writeFile(dest.filePath("album"), "already here")); // kept: the pull takes another name
        QVERIFY(finished(vm, vm.pull({"album"}, dest.path()), done));
        const QList<QVariant> outcome = done.takeFirst();
        // Five files were pushed and one is refused, so 4 are counted as transferred and 1 as
        // failed.
        QCOMPARE(outcome.at(1).toInt(), files.size() - 1);
        QCOMPARE(outcome.at(2).toInt(), 1);
        QCOMPARE(readFile(dest.filePath("album")), QByteArray("already here"));
        for (const QString &f : files) {
            if (f != QLatin1String("secret.bin"))
                QCOMPARE(readFile(dest.filePath("album (2)/" + f)), bytesFor(f));
        }
        // The empty folder made on the phone must arrive as a directory, even though it contains
        // no file.
        QVERIFY(QFileInfo(dest.filePath("album (2)/empty folder")).isDir());
        QVERIFY(!QFileInfo::exists(dest.filePath("album (2)/secret.bin")));
        const TransferListModel *rows = vm.transferModel();
        bool named = false;
        // Every transfer row except "album/secret.bin" must be Done. The named flag proves that
        // the refused row was actually present.
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->name(i) == QLatin1String("album/secret.bin")) {
                named = true;
                QCOMPARE(rows->state(i), TransferListModel::Failed);
                QVERIFY2(rows->message(i).contains(QLatin1String("Permission denied")), qPrintable(rows->message(i)));
            } else {
                QCOMPARE(rows->state(i), TransferListModel::Done);
            }
        }
        QVERIFY(named);
        const int row = vm.entryModel()->indexOf("album");
        // The failure also shows in the listing itself, in the note role of the "album" row.
        QVERIFY(vm.entryModel()
                    ->data(vm.entryModel()->index(row), RemoteFileModel::NoteRole)
                    .toString()
                    .contains(QLatin1String("Permission denied")));
    }

    void listingErrors_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("not readable") << "/data"
                                      << "Permission denied";
        QTest::newRow("missing") << "/sdcard/no such folder"
                                 << "No such file or directory";
        // Listing a plain file is expected to report the same text as a missing folder.
        QTest::newRow("a file") << "/system/build.prop"
                                << "No such file or directory";
    }
    void listingErrors()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        FileManagerViewModel vm(m_core.get());
        vm.setSerial(m_sim->serial(0));
        // list() succeeds even though the listing fails, because the path is still set; the error
        // and the empty model are checked next.
        QVERIFY(list(vm, path));
        QVERIFY2(vm.error().contains(error), qPrintable(vm.error()));
        QCOMPARE(vm.entryModel()->rowCount(), 0);
        vm.back();
        QVERIFY(QTest::qWaitFor([&] { return !vm.loading(); }, 20000));
        // Going back returns to /sdcard, the folder shown before the failed one, and the error is
        // cleared.
        QCOMPARE(vm.path(), QStringLiteral("/sdcard"));
        QVERIFY(vm.error().isEmpty());
    }

    // Links and devices show as what they are; a link to a folder opens as one.
    void linksAndDevices()
    {
        FileManagerViewModel vm(m_core.get());
        vm.setSerial(m_sim->serial(0));
        QVERIFY(list(vm, QStringLiteral("/")));
        QVERIFY(vm.entryModel()->entry("etc"));
        // "etc" at the root is expected to be a link and "/dev/null" a character device, not plain
        // files.
        QCOMPARE(vm.entryModel()->entry("etc")->kind, files::RemoteEntry::Link);
        QVERIFY(list(vm, QStringLiteral("/dev")));
        QVERIFY(vm.entryModel()->entry("null"));
        QCOMPARE(vm.entryModel()->entry("null")->kind, files::RemoteEntry::CharDevice);
        QVERIFY(list(vm, QStringLiteral("/")));
        vm.openEntry("etc");
        QVERIFY(QTest::qWaitFor([&] { return !vm.loading(); }, 20000));
        QCOMPARE(vm.path(), QStringLiteral("/etc"));
        QVERIFY2(vm.error().isEmpty(), qPrintable(vm.error()));
    }

    // Ten thousand entries list in one reset of the model.
    void largeFolder()
    {
        QVERIFY(m_sim->adbShell(0, QStringLiteral("mkdir -p /sdcard/big")).ok());
        // The 10000 files are made in ten shell calls of 1000 names each, which keeps every
        // command line bounded in size.
        for (int from = 0; from < 10000; from += 1000) {
            QString touch = QStringLiteral("cd /sdcard/big && touch");
            for (int i = from; i < from + 1000; ++i)
                touch += QStringLiteral(" 'file %1.txt'").arg(i);
            QVERIFY(m_sim->adbShell(0, touch).ok());
        }
        FileManagerViewModel vm(m_core.get());
        QSignalSpy resets(vm.entryModel(), &QAbstractItemModel::modelReset);
        vm.setSerial(m_sim->serial(0));
        QVERIFY(QTest::qWaitFor([&] { return !vm.loading(); }, 20000));
        // The reset caused by the first listing after setSerial is dropped, so only the
        // /sdcard/big listing is counted.
        resets.clear();
        QVERIFY(list(vm, QStringLiteral("/sdcard/big")));
        QCOMPARE(vm.entryModel()->rowCount(), 10000);
        QCOMPARE(resets.count(), 1);
        // The entries are expected in numeric order. Plain string order would put "file 10.txt" at
        // index 2, between "file 1.txt" and "file 100.txt".
        QCOMPARE(vm.entryModel()->entries().at(2).name, QStringLiteral("file 2.txt"));
        QCOMPARE(vm.entryModel()->entries().at(10).name, QStringLiteral("file 10.txt"));
    }

    // A phone that leaves: the listing says so in adb's words, nothing hangs.
    void phoneGone()
    {
        FileManagerViewModel vm(m_core.get());
        vm.setSerial(m_sim->serial(0));
        QVERIFY(QTest::qWaitFor([&] { return !vm.loading(); }, 20000));
        QVERIFY(m_sim->setFault(0, QStringLiteral("drop-adb"), true));
        // The phone may show as offline or drop out of adb's list entirely; an empty state means
        // it is gone.
        QVERIFY(m_sim->waitForDeviceState(m_sim->serial(0), QStringLiteral("offline"), 20000) ||
                m_sim->deviceState(m_sim->serial(0)).isEmpty());
        // The listing still completes, with path set, but carries adb's error instead of hanging.
        QVERIFY(list(vm, QStringLiteral("/sdcard/Download")));
        QVERIFY(!vm.error().isEmpty());
        QSignalSpy done(&vm, &FileManagerViewModel::operationFinished);
        QVERIFY(finished(vm, vm.makeFolder("x"), done));
        // The folder request is accepted, but it ends with one failure.
        QCOMPARE(done.first().at(2).toInt(), 1);
        QVERIFY(m_sim->setFault(0, QStringLiteral("drop-adb"), false));
        // Clearing the fault and waiting for "device" brings the phone back, so a fresh listing
        // works again without error.
        QVERIFY(m_sim->waitForDeviceState(m_sim->serial(0), QStringLiteral("device"), 30000));
        QVERIFY(list(vm, QStringLiteral("/sdcard")));
        QVERIFY2(vm.error().isEmpty(), qPrintable(vm.error()));
    }
};

QTEST_GUILESS_MAIN(TestFileManagerPhone)
#include "tst_filemanagerphone.moc"
