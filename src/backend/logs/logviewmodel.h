// The live log of one phone, as its log window shows it: a ring of the last
// lines (bounded, the "logRingLines" setting), the rows that pass the level,
// tag and text filters, pause, clear and save. The lines are read and parsed
// by a LogReader on a thread of its own and come here in batches; rows are
// appended a batch at a time. User-interface thread.
#pragma once

#include "logs/logline.h"

#include <QAbstractListModel>
#include <QRegularExpression>
#include <QString>

#include <deque>

class QThread;

namespace logs {

class LogReader;

class LogViewModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString serial READ serial WRITE setSerial NOTIFY serialChanged)
    Q_PROPERTY(int capacity READ capacity WRITE setCapacity NOTIFY capacityChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString stateDetail READ stateDetail NOTIFY stateChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(int minLevel READ minLevel WRITE setMinLevel NOTIFY filterChanged)
    Q_PROPERTY(QString tagFilter READ tagFilter WRITE setTagFilter NOTIFY filterChanged)
    Q_PROPERTY(QString textFilter READ textFilter WRITE setTextFilter NOTIFY filterChanged)
    Q_PROPERTY(bool regex READ regex WRITE setRegex NOTIFY filterChanged)
    // Why the text filter is not applied (a regular expression that does not compile); empty when it is.
    Q_PROPERTY(QString filterError READ filterError NOTIFY filterChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY countsChanged)
    Q_PROPERTY(int keptCount READ keptCount NOTIFY countsChanged)
    // Lines the ring let go since the start or the last clear.
    Q_PROPERTY(qint64 droppedCount READ droppedCount NOTIFY countsChanged)
    Q_PROPERTY(qint64 receivedCount READ receivedCount NOTIFY countsChanged)

public:
    enum Role { TextRole = Qt::UserRole + 1, LevelRole, TimeRole, TagRole, MessageRole, ParsedRole };
    Q_ENUM(Role)
    // LogReader's states, for the documents.
    enum State { Connecting, Live, Lost, Stopped };
    Q_ENUM(State)

    explicit LogViewModel(QObject *parent = nullptr);
    ~LogViewModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString serial() const { return m_serial; }
    void setSerial(const QString &serial);
    int capacity() const { return m_capacity; }
    void setCapacity(int lines);
    bool running() const { return m_reader != nullptr; }
    int state() const { return m_state; }
    QString stateDetail() const { return m_stateDetail; }
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    int minLevel() const { return m_minLevel; }
    void setMinLevel(int rank);
    QString tagFilter() const { return m_tagFilter; }
    void setTagFilter(const QString &tag);
    QString textFilter() const { return m_textFilter; }
    void setTextFilter(const QString &text);
    bool regex() const { return m_regex; }
    void setRegex(bool regex);
    QString filterError() const { return m_filterError; }
    int shownCount() const { return int(m_shown.size()); }
    int keptCount() const { return int(m_ring.size()); }
    qint64 droppedCount() const { return m_dropped; }
    qint64 receivedCount() const { return m_received; }

    // Follows the phone's log (again, after stop()); a no-op while running.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // Forgets every line kept (the phone's own log stays).
    Q_INVOKABLE void clear();
    // Writes the rows shown, one a line, to `path` (a local path or a file URL)
    // on a worker thread; `saved` follows.
    Q_INVOKABLE void save(const QString &path);
    // A new file name for save() in the log folder setting's folder.
    Q_INVOKABLE QString suggestedSavePath() const;
    Q_INVOKABLE QString lineAt(int row) const;

    // Takes a batch as the reader hands it over; tests feed lines here.
    void append(const LogLines &lines);
    // The text of the rows shown, one a line.
    QStringList shownTexts() const;

signals:
    void serialChanged();
    void capacityChanged();
    void runningChanged();
    void stateChanged();
    void pausedChanged();
    void filterChanged();
    void countsChanged();
    // `detail`: the file written, or what went wrong.
    void saved(bool ok, const QString &detail);

private:
    bool passes(const LogLine &line) const;
    void dropFront(int count);
    void showNew();
    void refilter();
    const LogLine &lineOf(quint64 seq) const { return m_ring[size_t(seq - m_firstSeq)]; }

    QString m_serial;
    int m_capacity;
    QThread *m_thread = nullptr;
    LogReader *m_reader = nullptr;
    int m_state = Stopped;
    QString m_stateDetail;
    bool m_paused = false;
    int m_minLevel = 0;
    QString m_tagFilter;
    QString m_textFilter;
    bool m_regex = false;
    QRegularExpression m_pattern;
    QString m_filterError;

    std::deque<LogLine> m_ring;
    quint64 m_firstSeq = 0;      // the number of m_ring.front()
    quint64 m_considered = 0;    // lines before this one were filtered into m_shown
    std::deque<quint64> m_shown; // numbers of the rows, in order
    qint64 m_dropped = 0;
    qint64 m_received = 0;
};

} // namespace logs
