// One save of a log window's rows to a file, run on a thread of its own. The
// task itself lives on the user-interface thread, so `done` reaches its
// receivers queued, after the file is complete.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace logs {

class SaveTask : public QObject
{
    Q_OBJECT

public:
    SaveTask(const QString &file, const QStringList &texts);
    // On the saving thread: writes the texts one a line, replacing the file only when complete.
    void run();

signals:
    // `detail`: the file written, or the file and what went wrong.
    void done(bool ok, const QString &detail);

private:
    const QString m_file;
    const QStringList m_texts;
};

} // namespace logs
