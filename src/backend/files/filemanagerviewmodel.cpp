/*
 * Drives one phone's file browser: a folder is listed by an adb shell step run as a job of the
 * operations core, and the output is parsed on a pool thread and handed back through offThread
 * into RemoteFileModel. A generation counter makes sure only the newest listing is shown. Pull,
 * push, delete, new folder and rename all go through runUnits, with one job unit per transfer row.
 * Each finished step marks its row in TransferListModel and may put a note beside its entry, and
 * onJobFinished sums up and emits operationFinished. A pull first lists the selected folders
 * recursively, builds a file plan off thread, creates the local folders, and only then pulls.
 * m_busy allows one such operation at a time.
 */
#include "files/filemanagerviewmodel.h"

#include "services.h"
#include "files/remotefilemodel.h"
#include "files/transferlistmodel.h"
#include "operations/job.h"
#include "operations/operations.h"
#include "operations/pushinstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRunnable>
#include <QStandardPaths>
#include <QThreadPool>

namespace files {

namespace {

// Runs `work` on a pool thread, then `done` with its result on the
// user-interface thread, unless `receiver` has gone by then.
template <typename Result, typename Work, typename Done> void offThread(QObject *receiver, Work work, Done done)
{
    // QPointer turns null when the receiver is destroyed; it is checked back on the user-interface
    // thread, so `done` never runs on a dead object.
    QPointer<QObject> guard(receiver);
    QThreadPool::globalInstance()->start(QRunnable::create([guard, work, done]() mutable {
        Result result = work();
        // With the application object as context and a queued connection, the lambda runs on that
        // object's thread, the main one; `result` is captured by value to cross threads.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, result]() mutable {
                if (guard)
                    done(result);
            },
            Qt::QueuedConnection);
    }));
}

// Builds one adb shell step; the command must already be quoted for the phone's shell, as remove,
// makeFolder and rename do with operations::shellQuoted.
operations::Step shellStep(const QString &command, int timeoutMs)
{
    operations::Step step;
    // adb joins its words with blanks for the phone's shell: one word, already quoted inside.
    step.args = QStringList{QStringLiteral("shell"), command};
    step.timeoutMs = timeoutMs;
    return step;
}

} // namespace

// The window's constructor uses the process-wide operations core from backend::operations().
FileManagerViewModel::FileManagerViewModel(QObject *parent)
    : FileManagerViewModel(backend::operations(), parent)
{
}

// Starts at /sdcard with empty models; nothing is listed until setSerial supplies a serial.
FileManagerViewModel::FileManagerViewModel(operations::Operations *core, QObject *parent)
    : QObject(parent)
    , m_core(core)
    , m_entries(new RemoteFileModel(this))
    , m_transfers(new TransferListModel(this))
    , m_path(QStringLiteral("/sdcard"))
{
}

FileManagerViewModel::~FileManagerViewModel()
{
    // Jobs belong to the operations core; ours end with the window.
    if (m_listJob)
        m_listJob->cancel();
    // cancel() acts only while busy, stopping a planning listing or a transfer job; the list job
    // is cancelled separately above.
    cancel();
}

QObject *FileManagerViewModel::entries() const
{
    return m_entries;
}

QObject *FileManagerViewModel::transfers() const
{
    return m_transfers;
}

void FileManagerViewModel::setSerial(const QString &serial)
{
    if (serial == m_serial)
        return;
    // Stops the old phone's operation first so its late signals cannot write into the new phone's
    // models.
    cancel();
    m_serial = serial;
    m_history.clear();
    m_transfers->reset({});
    emit historyChanged();
    emit serialChanged();
    // An empty folder name differs from any shown folder, so setEntries also drops all notes here.
    m_entries->setEntries(QString(), {});
    m_path = QStringLiteral("/sdcard");
    emit pathChanged();
    // An empty serial leaves the window blank; startListing would refuse anyway.
    if (!m_serial.isEmpty())
        startListing(m_path);
}

void FileManagerViewModel::open(const QString &path)
{
    // Not trimmed: a name may begin or end with a blank.
    const QString clean = cleanPath(path.isEmpty() ? QStringLiteral("/") : path);
    // History only grows when the target differs, so opening the folder already shown just relists
    // it. Example: at /sdcard, opening /sdcard/DCIM pushes "/sdcard".
    if (clean != m_path) {
        m_history << m_path;
        emit historyChanged();
    }
    startListing(clean);
}

void FileManagerViewModel::openEntry(const QString &name)
{
    // Unknown names and plain files do nothing.
    const RemoteEntry *e = m_entries->entry(name);
    // A link may lead to a folder: listing it through cd says which.
    if (e && (e->isFolder() || e->kind == RemoteEntry::Link))
        open(joinPath(m_path, name));
}

void FileManagerViewModel::up()
{
    // At the root there is no parent; otherwise going up goes through open so it is recorded in
    // the history.
    if (m_path != QLatin1String("/"))
        open(parentPath(m_path));
}

void FileManagerViewModel::back()
{
    if (m_history.isEmpty())
        return;
    // Goes through startListing, not open, so the current folder is not pushed back and the
    // history shrinks by one.
    const QString previous = m_history.takeLast();
    emit historyChanged();
    startListing(previous);
}

void FileManagerViewModel::refresh()
{
    startListing(m_path);
}

void FileManagerViewModel::startListing(const QString &path)
{
    // Without a phone there is nothing to ask adb.
    if (m_serial.isEmpty())
        return;
    // Only one listing runs at a time; the older one's result is also ignored through the
    // generation check.
    if (m_listJob)
        m_listJob->cancel();
    // The path changes before the result arrives, so the title follows the click at once while
    // loading shows.
    if (path != m_path) {
        m_path = path;
        emit pathChanged();
    }
    // Example: listing A takes generation 5, then B takes 6; when A's parse comes back with 5,
    // onListed sees 5 != 6 and drops it.
    const quint64 generation = ++m_listGeneration;
    // A fresh marker each listing is handed to both listCommand and parseListing, which must agree
    // on it.
    const QString marker = newMarker();
    operations::Unit unit;
    unit.serial = m_serial;
    unit.steps << shellStep(listCommand(path, marker, false), kListTimeoutMs);
    // Listings run on the core's parallel lane, so they do not wait behind a transfer queued on
    // the phone's serial lane.
    operations::Job *job = m_core->create(QStringLiteral("files-list"), {unit}, m_core->parallelLane());
    m_listJob = job;
    connect(job, &operations::Job::stepFinished, this,
            [this, generation, path, marker](int, const operations::Step &, const QString &output, bool success) {
                // Parsing and sorting can be long for a big folder, so they run on a pool thread;
                // the output is captured by value.
                offThread<Listing>(
                    this,
                    [output, marker] {
                        Listing listing = parseListing(output, marker);
                        sortEntries(listing.entries);
                        return listing;
                    },
                    [this, generation, path, success, output](const Listing &listing) {
                        onListed(generation, path, listing, success, output);
                    });
            });
    connect(job, &operations::Job::finished, this, [this, job] {
        // A cancelled listing is replaced by a newer one; a finished one waits for its parse.
        if (job->state() == operations::Job::Cancelled && m_listJob == job) {
            m_listJob = nullptr;
            emit loadingChanged();
        }
    });
    // m_listJob is now set, so loading reads true.
    emit loadingChanged();
    job->start();
}

void FileManagerViewModel::onListed(quint64 generation, const QString &path, const Listing &listing, bool exitOk,
                                    const QString &text)
{
    // A stale result neither shows nor clears m_listJob, which belongs to the newer listing.
    if (generation != m_listGeneration)
        return;
    // Clearing the job ends loading; loadingChanged below tells the view.
    m_listJob = nullptr;
    // find says "Permission denied" of a folder inside and still lists the rest;
    // a folder that cannot be entered or read at all gives no record and a failed exit.
    if (!exitOk && listing.entries.isEmpty()) {
        // The error prefers the parsed problem lines, then adb's whole trimmed output, then a
        // fixed message.
        m_error = listing.problems.isEmpty() ? text.trimmed() : listing.problems.join(QLatin1Char('\n'));
        if (m_error.isEmpty())
            m_error = tr("无法读取此文件夹");
        m_problems.clear();
        // The path stays as asked, with no rows, so the view shows the error in place.
        m_entries->setEntries(path, {});
    } else {
        m_error.clear();
        m_problems = listing.problems;
        // Partial listings land here too, with their problems shown beside the rows.
        m_entries->setEntries(path, listing.entries);
    }
    emit listingChanged();
    emit loadingChanged();
}

QString FileManagerViewModel::defaultPullFolder() const
{
    // Falls back to the home folder when the platform reports no download folder.
    QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (downloads.isEmpty())
        downloads = QDir::homePath();
    QString phone = m_serial;
    // These characters would split or trouble the folder name. Example: serial "host:5555" gives
    // "VarelFiles/host_5555".
    phone.replace(QLatin1Char(':'), QLatin1Char('_'));
    phone.replace(QLatin1Char('/'), QLatin1Char('_'));
    phone.replace(QLatin1Char('@'), QLatin1Char('_'));
    return QDir(downloads).filePath(QStringLiteral("VarelFiles/") + phone);
}

// Example: with "photo.jpg" already there, the first free of "photo (2).jpg", "photo (3).jpg", …
// is returned. "archive.tar.gz" becomes "archive.tar (2).gz"; ".bashrc" and "README", with no base
// or no suffix, become ".bashrc (2)" and "README (2)". The loop runs until a free name is found.
QString FileManagerViewModel::uniqueLocalName(const QString &folder, const QString &name) const
{
    // What is already on this PC stays: a second pull of the same name gets "name (2)".
    QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return name;
    const QFileInfo info(name);
    const QString stem = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix =
        info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        if (!QFileInfo::exists(dir.filePath(candidate)))
            return candidate;
    }
}

QString FileManagerViewModel::pull(const QStringList &names, const QString &localFolder)
{
    if (m_serial.isEmpty())
        return tr("没有设备");
    // Only one pull, push or shell operation runs at a time.
    if (m_busy)
        return tr("上一个操作仍在进行");
    if (names.isEmpty())
        return tr("请先选择文件");
    const QString where = QDir::cleanPath(localFolder.trimmed());
    // mkpath creates the folder with its parents and succeeds when it already exists; the message
    // quotes the text as the user typed it.
    if (localFolder.trimmed().isEmpty() || !QDir().mkpath(where))
        return tr("无法创建本地文件夹：%1").arg(localFolder);
    m_pullWhere = where;
    m_pullTops = names;
    m_pullLocalTop.clear();
    QStringList folders;
    // Names missing from the folder shown are skipped silently; local names are chosen now,
    // against what is on disk before any copy.
    for (const QString &name : names) {
        const RemoteEntry *e = m_entries->entry(name);
        if (!e)
            continue;
        m_pullLocalTop.insert(name, uniqueLocalName(where, name));
        if (e->isFolder())
            folders << name;
    }
    // Old notes go so the notes afterwards speak only of this pull.
    m_entries->clearNotes();
    m_cancelled = false;
    setBusy(true, QStringLiteral("pull"));
    planPull(folders, where);
    return QString();
}

// `localFolder` goes unused: the plan reads m_pullWhere, set by pull().
void FileManagerViewModel::planPull(const QStringList &folders, const QString &localFolder)
{
    Q_UNUSED(localFolder)
    auto plan = [this](const QStringList &outputs, const QStringList &markers, const QStringList &listedFolders) {
        // Everything the worker needs is copied here on the user-interface thread; entries are
        // copied by value, so a later setEntries cannot pull them from under the worker.
        const QString base = m_path;
        const QString where = m_pullWhere;
        const QStringList tops = m_pullTops;
        const QHash<QString, QString> localTop = m_pullLocalTop;
        QHash<QString, RemoteEntry> topEntries;
        for (const QString &name : tops)
            if (const RemoteEntry *e = m_entries->entry(name))
                topEntries.insert(name, *e);
        struct Plan
        {
            QVector<PullFile> files;
            QStringList problems;
            QStringList localFolders;
        };
        offThread<std::shared_ptr<Plan>>(
            this,
            [=] {
                auto result = std::make_shared<Plan>();
                for (const QString &name : tops) {
                    if (!topEntries.contains(name))
                        continue;
                    const RemoteEntry &e = topEntries[name];
                    const QString localName = localTop.value(name, name);
                    if (e.isFolder()) {
                        // Units were built in the order of `folders`, so this index also picks the
                        // matching output and marker.
                        const int i = listedFolders.indexOf(name);
                        result->localFolders << QDir(where).filePath(localName);
                        Listing listing = parseListing(outputs.value(i), markers.value(i));
                        for (const QString &problem : listing.problems)
                            result->problems << name + QStringLiteral(": ") + problem;
                        for (const RemoteEntry &inner : listing.entries) {
                            // Each inner name is joined under the entry's chosen local name, so
                            // the copy keeps the phone's layout below it.
                            const QString local = QDir(where).filePath(localName + QLatin1Char('/') + inner.name);
                            if (inner.isFolder()) {
                                // Folders are only created, never pulled, so empty ones still
                                // appear on this PC.
                                result->localFolders << local;
                            } else if (inner.kind == RemoteEntry::File) {
                                // Links inside a folder are not followed: one could lead back up.
                                result->files.append(PullFile{joinPath(joinPath(base, name), inner.name), local,
                                                              name + QLatin1Char('/') + inner.name, name});
                            }
                        }
                    } else {
                        // A selected entry that is not a folder is pulled as one file under its
                        // unique local name.
                        result->files.append(
                            PullFile{joinPath(base, name), QDir(where).filePath(localName), name, name});
                    }
                }
                return result;
            },
            [this](const std::shared_ptr<Plan> &result) {
                // A cancel that came while the plan was built ends the operation with zero counts
                // and creates nothing.
                if (m_cancelled) {
                    setBusy(false, m_operation);
                    emit operationFinished(m_operation, 0, 0, m_pullWhere);
                    return;
                }
                // Folders are made before any pull so every file's parent exists when adb writes
                // it.
                for (const QString &folder : result->localFolders)
                    QDir().mkpath(folder);
                pullPlanned(result->files, result->problems);
            });
    };
    // Pulling only files needs no listing; the plan still runs off thread.
    if (folders.isEmpty()) {
        plan({}, {}, {});
        return;
    }
    // Everything below each folder, in one listing a folder.
    QVector<operations::Unit> units;
    // Shared so stepFinished can fill one output per unit and the finished handler reads them all
    // after.
    auto markers = std::make_shared<QStringList>();
    auto outputs = std::make_shared<QStringList>();
    for (const QString &folder : folders) {
        const QString marker = newMarker();
        *markers << marker;
        *outputs << QString();
        operations::Unit unit;
        unit.serial = m_serial;
        unit.steps << shellStep(listCommand(joinPath(m_path, folder), marker, true), kListTimeoutMs);
        units << unit;
    }
    operations::Job *job = m_core->create(QStringLiteral("files-list"), units, m_core->parallelLane());
    m_planJob = job;
    connect(job, &operations::Job::stepFinished, this,
            [outputs](int unit, const operations::Step &, const QString &output, bool) { (*outputs)[unit] = output; });
    connect(job, &operations::Job::finished, this, [this, plan, outputs, markers, folders, job] {
        // A cancelled listing ends the pull with zero counts; any other ending still plans from
        // whatever output arrived.
        if (job->state() == operations::Job::Cancelled) {
            setBusy(false, m_operation);
            emit operationFinished(m_operation, 0, 0, m_pullWhere);
            return;
        }
        plan(*outputs, *markers, folders);
    });
    job->start();
}

// Each file becomes its own unit, one transfer row, so a failure marks that file alone.
void FileManagerViewModel::pullPlanned(const QVector<PullFile> &files, const QStringList &problems)
{
    QVector<operations::Unit> units;
    QStringList rows, tops;
    for (const PullFile &file : files) {
        operations::Unit unit;
        unit.serial = m_serial;
        operations::Step step;
        // adb takes both paths as they are: the phone's through the sync protocol, not a shell.
        step.args = QStringList{QStringLiteral("pull"), QStringLiteral("-a"), file.remote, file.local};
        units << unit;
        units.last().steps << step;
        rows << file.shown;
        tops << file.top;
    }
    // What the listing could not reach fails beside the folder it is in.
    QVector<Refused> refused;
    for (const QString &problem : problems) {
        // Problems arrive as "top: text"; the part before the first ": " names the selected entry,
        // and the rest, with any further colons, is kept whole.
        const QString top = problem.section(QStringLiteral(": "), 0, 0);
        refused.append(Refused{problem.section(QStringLiteral(": "), 1), top, top});
        // The selected folder is flagged as an error even when its readable files pull fine.
        m_entries->setNote(top, tr("部分内容无法读取"), true);
    }
    runUnits(QStringLiteral("pull"), units, rows, tops, refused);
}

QString FileManagerViewModel::pullFailureReason(const QString &output)
{
    // adb's reason is on its last non-empty line; empty output gives an empty reason.
    QString last;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            last = line.trimmed();
    if (last.startsWith(QLatin1String("adb: error: "))) {
        // "adb: error: failed to copy 'R' to 'L': remote open failed: Permission denied"
        const int remote = last.lastIndexOf(QLatin1String("': remote "));
        // Example: "…to 'L': remote open failed: Permission denied" gives "open failed: Permission
        // denied"; 10 is the length of "': remote ".
        if (remote >= 0)
            return last.mid(remote + 10);
        const int colon = last.lastIndexOf(QLatin1String("': "));
        // Otherwise the text after the last "': " (3 characters) is kept.
        if (colon >= 0)
            return last.mid(colon + 3);
        // Otherwise only the 12-character "adb: error: " prefix goes; lines without it are
        // returned whole.
        return last.mid(12);
    }
    return last;
}

QString FileManagerViewModel::push(const QStringList &fileUrls)
{
    if (m_serial.isEmpty())
        return tr("没有设备");
    if (m_busy)
        return tr("上一个操作仍在进行");
    if (fileUrls.isEmpty())
        return tr("请先选择文件");
    operations::PushPlan plan;
    plan.folder = m_path;
    QVector<Refused> refused;
    for (const QString &url : fileUrls) {
        const QString local = operations::localPathOf(url);
        const QString name = operations::remoteFileName(url);
        // Refused rows have no entry, so no note is set for them.
        if (!QFileInfo::exists(local))
            refused.append(Refused{name, tr("本地文件不存在"), QString()});
        else if (m_entries->entry(name))
            // adb push would overwrite what the phone has under that name.
            refused.append(Refused{name, tr("手机上已有同名文件"), QString()});
        else
            plan.files << local;
    }
    m_entries->clearNotes();
    m_cancelled = false;
    setBusy(true, QStringLiteral("push"));
    // runUnits gives unit i the row i, so the rows follow plan.files in order, the same list the
    // units are built from.
    QStringList rows;
    for (const QString &file : plan.files)
        rows << operations::remoteFileName(file);
    runUnits(QStringLiteral("push"), operations::pushUnits({m_serial}, plan), rows, rows, refused);
    return QString();
}

// Callers check the serial and busy state before this; each command is one unit and one row, so
// `names` and `commands` must line up.
QString FileManagerViewModel::shellJob(const QString &operation, const QStringList &names, const QStringList &commands)
{
    QVector<operations::Unit> units;
    for (const QString &command : commands) {
        operations::Unit unit;
        unit.serial = m_serial;
        // Each command gets the shorter command timeout rather than the listing one.
        unit.steps << shellStep(command, kCommandTimeoutMs);
        units << unit;
    }
    m_entries->clearNotes();
    m_cancelled = false;
    setBusy(true, operation);
    // Tops equal the row names, so a failed command sets its message as the entry's note.
    runUnits(operation, units, names, names);
    return QString();
}

QString FileManagerViewModel::remove(const QStringList &names)
{
    if (m_serial.isEmpty())
        return tr("没有设备");
    if (m_busy)
        return tr("上一个操作仍在进行");
    if (names.isEmpty())
        return tr("请先选择文件");
    QStringList commands;
    for (const QString &name : names)
        commands << QStringLiteral("rm -rf -- %1").arg(operations::shellQuoted(joinPath(m_path, name)));
    return shellJob(QStringLiteral("delete"), names, commands);
}

QString FileManagerViewModel::makeFolder(const QString &name)
{
    if (m_serial.isEmpty())
        return tr("没有设备");
    if (m_busy)
        return tr("上一个操作仍在进行");
    if (!isValidName(name))
        return tr("名称不能为空，也不能含有 /");
    // mkdir on an existing name would fail on the phone; refusing here gives a clearer reason.
    if (m_entries->entry(name))
        return tr("已有同名的文件或文件夹：%1").arg(name);
    return shellJob(QStringLiteral("mkdir"), {name},
                    {QStringLiteral("mkdir -- %1").arg(operations::shellQuoted(joinPath(m_path, name)))});
}

QString FileManagerViewModel::rename(const QString &from, const QString &to)
{
    if (m_serial.isEmpty())
        return tr("没有设备");
    if (m_busy)
        return tr("上一个操作仍在进行");
    if (!isValidName(to))
        return tr("名称不能为空，也不能含有 /");
    // Checked before the existence test, so an unchanged name is not reported as taken.
    if (from == to)
        return tr("名称没有改变");
    if (!m_entries->entry(from))
        return tr("文件不在此文件夹中：%1").arg(from);
    // mv onto an existing folder would move into it, onto a file replace it.
    if (m_entries->entry(to))
        return tr("已有同名的文件或文件夹：%1").arg(to);
    return shellJob(
        QStringLiteral("rename"), {from},
        {QStringLiteral("mv -- %1 %2")
             .arg(operations::shellQuoted(joinPath(m_path, from)), operations::shellQuoted(joinPath(m_path, to)))});
}

void FileManagerViewModel::runUnits(const QString &operation, const QVector<operations::Unit> &units,
                                    const QStringList &rows, const QStringList &tops, const QVector<Refused> &refused)
{
    // Unit rows come first, 0 to n-1, then the refused rows, so m_rowTops stays parallel to the
    // rows.
    m_transfers->reset(rows);
    m_rowTops = tops;
    // Before the job starts: a job without units ends within start().
    for (const Refused &r : refused) {
        m_transfers->add(r.name, TransferListModel::Failed, r.reason);
        m_rowTops << r.top;
    }
    m_unitRows.clear();
    // One row a unit, in order.
    for (int i = 0; i < units.size(); ++i)
        m_unitRows << i;
    m_progress = 0;
    emit progressChanged();
    // One phone's transfers take turns, so a pull of many files never runs many adb at once.
    operations::Job *job = m_core->create(QStringLiteral("files-") + operation, units,
                                          m_core->serialLane(QStringLiteral("files:") + m_serial));
    m_job = job;
    connect(job, &operations::Job::progressChanged, this, [this, job] {
        // An older job's late progress is dropped.
        if (m_job != job)
            return;
        m_progress = job->progress();
        emit progressChanged();
    });
    connect(job, &operations::Job::stepFinished, this,
            [this, job, operation](int unit, const operations::Step &step, const QString &output, bool success) {
                // A unit beyond the known rows, or a replaced job's step, is ignored.
                if (m_job != job || unit >= m_unitRows.size())
                    return;
                const int row = m_unitRows.at(unit);
                QString why;
                if (!success)
                    why = operation == QLatin1String("pull") ? pullFailureReason(output)
                                                             : operations::Job::failureText(step, output);
                m_transfers->finish(row, success ? TransferListModel::Done : TransferListModel::Failed, why);
                const QString top = m_rowTops.value(row);
                if (!success && !top.isEmpty()) {
                    // Example: row "DCIM/a.jpg" under top "DCIM" is inside, so DCIM shows the
                    // partial-failure note; a later failure under the same top overwrites the
                    // earlier note.
                    const bool inside = m_transfers->name(row) != top;
                    m_entries->setNote(top, inside ? tr("部分文件失败：%1").arg(why) : why, true);
                }
            });
    connect(job, &operations::Job::finished, this, &FileManagerViewModel::onJobFinished);
    job->start();
}

void FileManagerViewModel::onJobFinished()
{
    // Only the current job's ending counts; a replaced job's finished signal falls through.
    auto *job = qobject_cast<operations::Job *>(sender());
    if (!job || job != m_job)
        return;
    // Rows the job never reached are taken out of the waiting state.
    m_transfers->cancelWaiting();
    m_progress = 1;
    emit progressChanged();
    // Entries with no failure of their own are marked as done.
    if (m_operation == QLatin1String("pull")) {
        // An entry gets the non-error pulled note only if the pull was not cancelled and nothing
        // wrote a note on it earlier.
        for (const QString &top : m_pullTops)
            if (m_entries->entry(top) &&
                m_entries->data(m_entries->index(m_entries->indexOf(top)), RemoteFileModel::NoteRole)
                    .toString()
                    .isEmpty() &&
                !m_cancelled)
                m_entries->setNote(top, tr("已拉取"), false);
    }
    const QString operation = m_operation;
    // Counts are read before setBusy, whose busyChanged may let the view start the next operation.
    const int done = m_transfers->doneCount();
    const int failed = m_transfers->failedCount();
    setBusy(false, operation);
    // Other operations change the phone's folder, so it is relisted; a pull leaves it as it was.
    if (operation != QLatin1String("pull"))
        refresh();
    emit operationFinished(operation, done, failed, operation == QLatin1String("pull") ? m_pullWhere : QString());
}

// m_cancelled also stops a plan still being built off thread, which no job could cancel.
void FileManagerViewModel::cancel()
{
    if (!m_busy)
        return;
    m_cancelled = true;
    if (m_planJob && m_planJob->running())
        m_planJob->cancel();
    if (m_job && m_job->running())
        m_job->cancel();
}

void FileManagerViewModel::setBusy(bool busy, const QString &operation)
{
    // Skips the signal when nothing changed; busyChanged notifies both busy and operation.
    if (busy == m_busy && operation == m_operation)
        return;
    m_busy = busy;
    m_operation = operation;
    emit busyChanged();
}

} // namespace files
