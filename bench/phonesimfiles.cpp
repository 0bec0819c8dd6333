// Recording and reading phonesim's replay loops; reading its event log.
#include "phonesimfiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>

namespace bench {

// Runs phonesim in record mode at a fixed size and rate; the call blocks until the recorder exits.
bool recordLoop(const QString &file, const QString &profile, const QString &content)
{
    QProcess rec;
    rec.start(QStringLiteral(PHONESIM_PATH),
              {QStringLiteral("--record"), file, QStringLiteral("--size"), QStringLiteral("720x1280"),
               QStringLiteral("--fps"), QStringLiteral("15"), QStringLiteral("--profile"), profile,
               QStringLiteral("--replay-content"), content});
    // Success needs the recorder to finish within two minutes and exit with code 0, so a timeout
    // or a crash both give false.
    return rec.waitForFinished(120000) && rec.exitCode() == 0;
}

bool loadLoop(const QString &path, Loop *loop)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    // Reads a big-endian 32-bit field at byte offset `off` of the whole file.
    auto u32 = [&](int off) {
        return int(qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(all.constData() + off)));
    };
    if (!all.startsWith("PSIMREC1"))
        return false;
    // Header layout as read here: magic in bytes 0 to 7, width at 8, height at 12, fps at 16,
    // config length at 20, config bytes from 24.
    loop->size = QSize(u32(8), u32(12));
    loop->fps = u32(16);
    const int clen = u32(20);
    loop->config = all.mid(24, clen);
    // Each record after the config has an 8-byte header whose second word is the payload length,
    // and only the payload is kept; a trailing partial header ends the walk.
    for (int pos = 24 + clen; pos + 8 <= all.size();) {
        const int len = u32(pos + 4);
        loop->frames << all.mid(pos + 8, len);
        pos += 8 + len;
    }
    // A file with a good header but no frames still counts as a failure.
    return !loop->frames.isEmpty();
}

QList<QJsonObject> readEvents(const QString &path, const QStringList &kinds)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        bool wanted = false;
        // Lines are matched on the compact "kind":"<k>" text before any JSON parse, so only wanted
        // lines are parsed and the log must write that pair without spaces.
        for (const QString &k : kinds)
            wanted = wanted || line.contains(QByteArray("\"kind\":\"") + k.toLatin1() + '"');
        if (wanted)
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

qint64 eventNumber(const QJsonObject &event, const char *field)
{
    // A missing or non-numeric field gives 0.
    return qint64(event.value(QLatin1String(field)).toDouble());
}

int eventPhone(const QJsonObject &event)
{
    return event.value(QLatin1String("phone")).toInt();
}

} // namespace bench
