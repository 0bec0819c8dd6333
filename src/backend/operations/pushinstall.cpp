/*
 * Turns a list of phones and files into job units, one per phone and file, each with a push step
 * and, for a file that is installed, a following package-manager install. Whether a file is
 * installed, where it lands on the phone and whether it gets a random name all depend on its local
 * path's suffix and on the plan. The helpers above pushUnits work on file names and URLs and are
 * also used on their own.
 */
#include "operations/pushinstall.h"

#include <QDebug>
#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QUuid>

namespace operations {

namespace {

QString suffixOf(const QString &fileName)
{
    // Only the last path segment is searched, so a dot in a folder name never counts:
    // "archive.tar.gz" gives "gz", "notes" gives an empty suffix.
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.mid(dot + 1) : QString();
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

bool isMediaFileName(const QString &fileName)
{
    static const QSet<QString> kMediaSuffixes = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),
        QStringLiteral("bmp"),  QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("mp4"),
        QStringLiteral("mkv"),  QStringLiteral("avi"),  QStringLiteral("mov"),  QStringLiteral("wmv"),
        QStringLiteral("flv"),  QStringLiteral("3gp"),  QStringLiteral("m4v"),  QStringLiteral("mp3"),
        QStringLiteral("wav"),  QStringLiteral("m4a"),  QStringLiteral("aac"),  QStringLiteral("ogg"),
        QStringLiteral("flac"),
    };
    const QString suffix = suffixOf(fileName);
    // Case does not matter: "Photo.JPG" counts as media.
    return !suffix.isEmpty() && kMediaSuffixes.contains(suffix.toLower());
}

bool isApkFileName(const QString &fileName)
{
    return suffixOf(fileName).compare(QLatin1String("apk"), Qt::CaseInsensitive) == 0;
}

QString localPathOf(const QString &fileUrlOrPath)
{
    const QUrl url(fileUrlOrPath);
    return url.isLocalFile() ? url.toLocalFile() : fileUrlOrPath;
}

QString remoteFileName(const QString &fileUrl)
{
    return QFileInfo(localPathOf(fileUrl)).fileName();
}

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    // Each single quote becomes '\'' (close, escaped quote, reopen): "it's" ends up as 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QVector<Unit> pushUnits(const QStringList &serials, const PushPlan &plan)
{
    QVector<Unit> units;
    const QString folder = withSlash(plan.folder);
    // Phones on the outside, files inside: two phones and three files give six units, each phone's
    // numbered 1 to 3.
    for (const QString &serial : serials) {
        for (int i = 0; i < plan.files.size(); ++i) {
            const QString local = localPathOf(plan.files.at(i));
            const QString label = remoteFileName(plan.files.at(i));
            const bool install =
                plan.install == PushPlan::Every || (plan.install == PushPlan::ApkFiles && isApkFileName(local));
            QString name = label;
            // Installed files keep their names; only pushed media files are renamed, to a random
            // identifier plus the original suffix.
            if (!install && plan.randomMediaNames && isMediaFileName(local)) {
                const QString suffix = QFileInfo(local).suffix();
                name = QUuid::createUuid().toString(QUuid::WithoutBraces);
                if (!suffix.isEmpty())
                    name += QLatin1Char('.') + suffix;
                qInfo().noquote() << "[adbcmd] Rename download file name:" << local << "->" << name;
            }
            Unit unit;
            unit.serial = serial;
            unit.index = i + 1;
            unit.total = plan.files.size();
            Step push;
            push.push = true;
            push.localPath = local;
            push.remotePath = (install ? QString::fromLatin1(kApkDir) : folder) + name;
            // The label keeps the user's file name even when the file is renamed, so failure text
            // names the file the user chose.
            push.label = label;
            push.tag = plan.pushTag;
            unit.steps << push;
            // The install comes after the push in the same unit, so a failed push ends the unit
            // before the install can run.
            if (install) {
                Step pm;
                // The package manager gets the path through the phone's shell:
                // quoted, so spaces and shell characters of a file name stay the name.
                pm.args = QStringList{QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("install"),
                                      QStringLiteral("-r"), shellQuoted(push.remotePath)};
                // The exit status alone does not count: the output must also say "Success".
                pm.accept = Accept::SaysSuccess;
                pm.label = label;
                pm.tag = plan.installTag;
                unit.steps << pm;
            }
            units << unit;
        }
    }
    return units;
}

} // namespace operations
