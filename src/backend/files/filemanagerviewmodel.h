// One phone's file manager, as its window sees it: the folder shown (listed
// through adb off the user-interface thread, parsed on a worker), history,
// and pulls, pushes, deletes, new folders and renames as jobs of the
// operations core, each file's outcome kept beside it. A phone that leaves
// midway fails the step it was on with adb's own words. User-interface thread only.
#pragma once

#include "files/remotelisting.h"
#include "operations/job.h"
#include "operations/step.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

namespace operations {
class Operations;
} // namespace operations

namespace files {

class RemoteFileModel;
class TransferListModel;

class FileManagerViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString serial READ serial WRITE setSerial NOTIFY serialChanged)
    Q_PROPERTY(QString path READ path NOTIFY pathChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Why the folder could not be listed (empty when it was).
    Q_PROPERTY(QString error READ error NOTIFY listingChanged)
    // What the phone said beside a listing that worked ("Permission denied" of a folder inside).
    Q_PROPERTY(QStringList problems READ problems NOTIFY listingChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY historyChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // "pull", "push", "delete", "mkdir", "rename" while busy, else the last one.
    Q_PROPERTY(QString operation READ operation NOTIFY busyChanged)
    Q_PROPERTY(QObject *entries READ entries CONSTANT)
    Q_PROPERTY(QObject *transfers READ transfers CONSTANT)

public:
    static constexpr int kListTimeoutMs = 120000;
    static constexpr int kCommandTimeoutMs = 60000;

    explicit FileManagerViewModel(QObject *parent = nullptr);
    // Tests hand in their own operations core; the window takes the process's.
    explicit FileManagerViewModel(operations::Operations *core, QObject *parent = nullptr);
    ~FileManagerViewModel() override;

    QString serial() const { return m_serial; }
    void setSerial(const QString &serial);
    QString path() const { return m_path; }
    bool loading() const { return m_listJob != nullptr; }
    QString error() const { return m_error; }
    QStringList problems() const { return m_problems; }
    bool canGoBack() const { return !m_history.isEmpty(); }
    bool busy() const { return m_busy; }
    double progress() const { return m_progress; }
    QString operation() const { return m_operation; }
    QObject *entries() const;
    QObject *transfers() const;
    RemoteFileModel *entryModel() const { return m_entries; }
    TransferListModel *transferModel() const { return m_transfers; }

    // Lists `path` (a folder on the phone) and shows it; the folder shown before goes into the history.
    Q_INVOKABLE void open(const QString &path);
    Q_INVOKABLE void openEntry(const QString &name);
    Q_INVOKABLE void up();
    Q_INVOKABLE void back();
    Q_INVOKABLE void refresh();

    // Each returns an empty text when its job started, else why it did not.
    // Copies the named entries of the folder shown (folders with all they hold) into `localFolder`.
    Q_INVOKABLE QString pull(const QStringList &names, const QString &localFolder);
    // Sends local files or folders (paths or file URLs) into the folder shown.
    Q_INVOKABLE QString push(const QStringList &fileUrls);
    Q_INVOKABLE QString remove(const QStringList &names);
    Q_INVOKABLE QString makeFolder(const QString &name);
    Q_INVOKABLE QString rename(const QString &from, const QString &to);
    Q_INVOKABLE void cancel();

    // Where pulls go unless the user chooses: the download folder, one folder a phone.
    Q_INVOKABLE QString defaultPullFolder() const;

    // adb's words about a failed pull, without its "failed to copy 'A' to 'B':" frame.
    static QString pullFailureReason(const QString &output);

signals:
    void serialChanged();
    void pathChanged();
    void loadingChanged();
    void listingChanged();
    void historyChanged();
    void busyChanged();
    void progressChanged();
    // An operation ended: how many of its files worked and failed; `where` is
    // the local folder of a pull.
    void operationFinished(const QString &operation, int succeeded, int failed, const QString &where);

private:
    struct PullFile
    {
        QString remote;
        QString local;
        QString shown; // relative to the folder shown
        QString top;   // the selected entry it belongs to
    };

    void startListing(const QString &path);
    void onListed(quint64 generation, const QString &path, const Listing &listing, bool exitOk, const QString &text);
    // Runs `units` as the job of `operation`, a transfer row a unit, named `rows`;
    // `tops` names each row's entry in the folder shown.
    // `refused` rows (name, reason, entry) failed before any adb ran.
    struct Refused
    {
        QString name;
        QString reason;
        QString top;
    };
    void runUnits(const QString &operation, const QVector<operations::Unit> &units, const QStringList &rows,
                  const QStringList &tops, const QVector<Refused> &refused = {});
    void planPull(const QStringList &folders, const QString &localFolder);
    void pullPlanned(const QVector<PullFile> &files, const QStringList &problems);
    void setBusy(bool busy, const QString &operation);
    void onJobFinished();
    QString shellJob(const QString &operation, const QStringList &names, const QStringList &commands);
    QString uniqueLocalName(const QString &folder, const QString &name) const;

    operations::Operations *m_core;
    RemoteFileModel *m_entries;
    TransferListModel *m_transfers;
    QString m_serial;
    QString m_path;
    QString m_error;
    QStringList m_problems;
    QStringList m_history;
    QPointer<operations::Job> m_listJob;
    quint64 m_listGeneration = 0;
    QPointer<operations::Job> m_job;
    QPointer<operations::Job> m_planJob;
    QStringList m_rowTops;   // each transfer row's entry in the folder shown
    QVector<int> m_unitRows; // the running job's units' transfer rows
    QString m_pullWhere;
    QStringList m_pullTops;
    QHash<QString, QString> m_pullLocalTop; // a selected entry's name on this PC
    QString m_operation;
    bool m_busy = false;
    bool m_cancelled = false;
    double m_progress = 0;
};

} // namespace files
