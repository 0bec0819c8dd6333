// What phonesim writes for the mirror benchmark: a replay loop recorded once
// per profile (the packets both the phones and the bare decoders use) and the
// event log its phones keep.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

namespace bench {

struct Loop
{
    int fps = 15;
    QSize size;
    QByteArray config;
    QVector<QByteArray> frames;
};

// Records a 720x1280, 15 fps loop of `profile` with the picture `content` into `file`.
bool recordLoop(const QString &file, const QString &profile, const QString &content);
bool loadLoop(const QString &path, Loop *loop);

// The events of these kinds in phonesim's event log, in order.
QList<QJsonObject> readEvents(const QString &path, const QStringList &kinds);
// An event's numeric field (JSON keeps them as doubles): "mono", "sent", "pts", ...
qint64 eventNumber(const QJsonObject &event, const char *field);
int eventPhone(const QJsonObject &event);

} // namespace bench
