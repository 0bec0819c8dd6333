// Collecting the logs of many phones: a job of the operations core with one
// unit a phone that saves its `logcat -d` (and, when asked, a bug report)
// into one new folder for the run, a file a phone. Plain C++ so that any
// caller (a window, a menu, the automation interface) starts it the same way.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace operations {
class Job;
class Operations;
struct Unit;
} // namespace operations

namespace logs {

// The folder logs are saved in: the "logFolder" setting, else VarelLogs in
// the documents folder (else the home folder).
QString logFolder();
// A file name made of a serial, safe on every file system ("127.0.0.1:5555" → "127.0.0.1_5555").
QString fileNameFor(const QString &serial);

// The units of one run into `folder` (which exists). On the phone the dump
// goes to a file of the run's own in /data/local/tmp, is pulled, then removed.
QVector<operations::Unit> collectUnits(const QStringList &serials, const QString &folder, const QString &runId,
                                       bool bugReport);

struct Collection
{
    operations::Job *job = nullptr; // started; null when the folder could not be made
    QString folder;
    QString error;
};

// Starts collecting the logs of `serials` into a new folder under `root`
// (empty: logFolder()); `bugReport` adds each phone's bug report.
Collection collectLogs(operations::Operations *ops, const QStringList &serials, const QString &root, bool bugReport);

} // namespace logs
