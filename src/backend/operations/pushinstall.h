// The one way files reach phones: pushes, and installs of APKs from where
// they were pushed, for the push windows, a file dropped on a tile and any
// other caller. An install counts only when the phone says "Success"; the
// path goes to the phone's shell single-quoted; each phone keeps its own
// words for every file that failed.
#pragma once

#include "operations/step.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace operations {

// Where APKs wait on the phone for the package manager.
constexpr char kApkDir[] = "/data/local/tmp/";

struct PushPlan
{
    enum Install {
        Never,    // every file is pushed to `folder`
        ApkFiles, // files named *.apk go to kApkDir and are installed; the rest to `folder`
        Every,    // every file goes to kApkDir and is installed
    };
    QStringList files; // local-file URLs or paths
    QString folder;    // ends in "/" (added when missing)
    Install install = Never;
    // Media files get a fresh random name, so a gallery never takes one for another.
    bool randomMediaNames = false;
    // The command service's tags of the push and the install steps; empty: the job's.
    QString pushTag;
    QString installTag;
};

// One unit a phone and file, phone by phone, files in list order.
QVector<Unit> pushUnits(const QStringList &serials, const PushPlan &plan);

bool isMediaFileName(const QString &fileName);
bool isApkFileName(const QString &fileName);
// The local path of a local-file URL; anything else as it is.
QString localPathOf(const QString &fileUrlOrPath);
// The file name a URL's file has on the phone: its last segment, URL-decoded.
QString remoteFileName(const QString &fileUrl);
// `text` as one word of the phone's shell.
QString shellQuoted(const QString &text);

} // namespace operations
