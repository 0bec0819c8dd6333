/*
 * Writes a list of texts to a file as UTF-8, one per line, through QSaveFile, so the old file is
 * replaced only on commit. done then reports the file or the error.
 */
#include "logs/savetask.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace logs {

SaveTask::SaveTask(const QString &file, const QStringList &texts)
    : m_file(file)
    , m_texts(texts)
{
}

void SaveTask::run()
{
    QString error;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile out(m_file);
    if (out.open(QIODevice::WriteOnly)) {
        QByteArray chunk;
        for (const QString &t : qAsConst(m_texts)) {
            chunk += t.toUtf8();
            chunk += '\n';
            // Written in chunks of about a megabyte instead of building the whole file in memory
            // first.
            if (chunk.size() > (1 << 20)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
        if (!out.commit())
            error = out.errorString();
    } else {
        error = out.errorString();
    }
    emit done(error.isEmpty(), error.isEmpty() ? m_file : m_file + QStringLiteral(": ") + error);
}

} // namespace logs
