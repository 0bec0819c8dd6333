/*
 * Keeps one phone's live log for its window. Batches from a LogReader, which runs on a thread of
 * its own, arrive queued in append() and go into a bounded ring. The lines that pass the level,
 * tag and text filters become rows. Each kept line has a sequence number: m_firstSeq is the ring
 * front's number, m_shown holds the numbers of the rows, and m_considered marks how far filtering
 * has got, so lineOf() maps a row back to its line. dropFront() removes rows before their lines
 * leave the ring, showNew() appends rows for lines past m_considered unless paused, and refilter()
 * rebuilds every row when a filter changes.
 */
#include "logs/logviewmodel.h"

#include "configtable.h"
#include "logs/logcollection.h"
#include "logs/logreader.h"
#include "logs/savetask.h"
#include "operations/operations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

namespace logs {

namespace {
// Below this a ring would hide what a single batch carried.
constexpr int kMinCapacity = 1000;
} // namespace

// The ring's size comes from the logRingLines setting but is never below kMinCapacity; a setting
// of 200, for example, gives 1000.
LogViewModel::LogViewModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_capacity(qMax(kMinCapacity, config::value<int>(config::Key::LogRingLines)))
{
}

LogViewModel::~LogViewModel()
{
    // Joins the reader's thread, so the reader and its thread never outlive the model.
    stop();
}

int LogViewModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant LogViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_shown.size()))
        return QVariant();
    // Rows hold sequence numbers, not lines. A row's line is always still in the ring, because
    // dropFront() removes rows before it erases their lines.
    const LogLine &line = lineOf(m_shown[size_t(index.row())]);
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return line.text;
    case LevelRole:
        // The level is one character; a line that did not parse gives an empty string.
        return line.parsed() ? QString(QLatin1Char(line.level)) : QString();
    case TimeRole:
        return line.time();
    case TagRole:
        return line.tag();
    case MessageRole:
        return line.message();
    case ParsedRole:
        return line.parsed();
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> LogViewModel::roleNames() const
{
    // The names QML delegates read; DisplayRole is not listed, so QML reads the text as `text`.
    return {{TextRole, "text"}, {LevelRole, "level"},     {TimeRole, "time"},
            {TagRole, "tag"},   {MessageRole, "message"}, {ParsedRole, "parsed"}};
}

void LogViewModel::setSerial(const QString &serial)
{
    if (serial == m_serial)
        return;
    // Switching phones stops the old reader and forgets every kept line before serialChanged.
    // Following resumes only if it was on, and then for the new serial.
    const bool wasRunning = running();
    stop();
    m_serial = serial;
    clear();
    emit serialChanged();
    if (wasRunning)
        start();
}

void LogViewModel::setCapacity(int lines)
{
    // Clamped like the constructor's value. Shrinking below the ring's size drops the oldest lines
    // at once: 5000 kept and a capacity of 2000 drop 3000.
    lines = qMax(kMinCapacity, lines);
    if (lines == m_capacity)
        return;
    m_capacity = lines;
    if (int(m_ring.size()) > m_capacity)
        dropFront(int(m_ring.size()) - m_capacity);
    // keptCount and droppedCount may have changed with the capacity, hence countsChanged as well.
    emit capacityChanged();
    emit countsChanged();
}

void LogViewModel::start()
{
    // One reader at a time; without a serial there is no phone to follow.
    if (m_reader || m_serial.isEmpty())
        return;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("log ") + m_serial);
    // The reader has no parent, so it can move to the thread. It is deleted on that thread by the
    // finished handler below.
    m_reader = new LogReader(operations::Operations::adbPath(), m_serial);
    m_reader->moveToThread(m_thread);
    // Queued: the reader emits on its own thread.
    connect(m_reader, &LogReader::linesRead, this, &LogViewModel::append, Qt::QueuedConnection);
    // The reader's state crosses to the user-interface thread queued; its values are those of the
    // State enum.
    connect(
        m_reader, &LogReader::stateChanged, this,
        [this](int state, const QString &detail) {
            m_state = state;
            m_stateDetail = detail;
            emit stateChanged();
        },
        Qt::QueuedConnection);
    // Both run on the reader's thread: its first and its last work. Connected
    // before the thread starts, so the thread sees them made.
    connect(m_thread, &QThread::started, m_reader, &LogReader::start, Qt::DirectConnection);
    // Captured by value: stop() clears m_reader before the thread finishes, so the lambda must not
    // read the member.
    LogReader *reader = m_reader;
    connect(
        m_thread, &QThread::finished, m_reader,
        [reader] {
            reader->stop();
            delete reader;
        },
        Qt::DirectConnection);
    // Started only after every connection is made.
    m_thread->start();
    emit runningChanged();
}

void LogViewModel::stop()
{
    // Not running: there is nothing to stop, and the state is left as it is.
    if (!m_reader)
        return;
    // From here on the reader's signals no longer reach this model.
    m_reader->disconnect(this);
    // running() reports false from this point on, before the wait.
    m_reader = nullptr;
    // The reader ends its children (killed, never waited on) on its own
    // thread as it finishes; the wait is for that, not for the phone.
    m_thread->quit();
    // Blocks the user-interface thread until the finished handler has stopped and deleted the
    // reader.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    // The reader's own last state no longer reaches the model, so Stopped is set here.
    if (m_state != Stopped) {
        m_state = Stopped;
        emit stateChanged();
    }
    emit runningChanged();
}

void LogViewModel::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    // Resuming shows at once every line that came in while paused and is still in the ring. Lines
    // dropped meanwhile are skipped, because dropFront() moved m_considered past them.
    if (!m_paused)
        showNew();
    emit pausedChanged();
}

void LogViewModel::setMinLevel(int rank)
{
    // Ranks run from 0 to 5; 0 lets every level through.
    rank = qBound(0, rank, 5);
    if (rank == m_minLevel)
        return;
    m_minLevel = rank;
    refilter();
}

void LogViewModel::setTagFilter(const QString &tag)
{
    if (tag == m_tagFilter)
        return;
    m_tagFilter = tag;
    refilter();
}

void LogViewModel::setTextFilter(const QString &text)
{
    if (text == m_textFilter)
        return;
    m_textFilter = text;
    refilter();
}

void LogViewModel::setRegex(bool regex)
{
    if (regex == m_regex)
        return;
    m_regex = regex;
    refilter();
}

bool LogViewModel::passes(const LogLine &line) const
{
    // A line without a level (a header, a wrapped message) shows at every level.
    if (m_minLevel > 0 && line.parsed() && levelRank(line.level) < m_minLevel)
        return false;
    // A tag filter hides lines that have no parsed tag; a tag matches on a case-insensitive
    // substring.
    if (!m_tagFilter.isEmpty() && (!line.parsed() || !line.tag().contains(m_tagFilter, Qt::CaseInsensitive)))
        return false;
    // An empty text filter, or a regular expression that did not compile, filters nothing by text.
    if (m_textFilter.isEmpty() || !m_filterError.isEmpty())
        return true;
    if (m_regex)
        return m_pattern.match(line.text).hasMatch();
    return line.text.contains(m_textFilter, Qt::CaseInsensitive);
}

void LogViewModel::refilter()
{
    m_filterError.clear();
    if (m_regex && !m_textFilter.isEmpty()) {
        // Compiled once here rather than in passes(), which runs for every line.
        m_pattern = QRegularExpression(m_textFilter, QRegularExpression::CaseInsensitiveOption);
        if (!m_pattern.isValid())
            m_filterError = tr("正则表达式无效：%1").arg(m_pattern.errorString());
        else
            m_pattern.optimize();
    }
    // A full reset: after a filter change, rows may appear or vanish anywhere, not just at the
    // ends.
    beginResetModel();
    m_shown.clear();
    // Only lines already considered are filtered again. Lines that came in while paused stay past
    // m_considered for showNew(), so a filter change does not end a pause.
    for (quint64 seq = m_firstSeq; seq < m_considered; ++seq)
        if (passes(lineOf(seq)))
            m_shown.push_back(seq);
    endResetModel();
    emit filterChanged();
    emit countsChanged();
}

void LogViewModel::append(const LogLines &lines)
{
    if (lines.isEmpty())
        return;
    for (const LogLine &line : lines)
        m_ring.push_back(line);
    // Counts every line received, whether it is kept or not.
    m_received += lines.size();
    // Trimmed first, so a batch larger than the ring never shows rows it then takes away.
    if (int(m_ring.size()) > m_capacity)
        dropFront(int(m_ring.size()) - m_capacity);
    // While paused, lines still go into the ring but become no rows.
    if (!m_paused)
        showNew();
    emit countsChanged();
}

void LogViewModel::dropFront(int count)
{
    // Sequence numbers only ever rise. The dropped lines' rows are always at the front, since
    // m_shown is in order.
    const quint64 newFirst = m_firstSeq + quint64(count);
    size_t rows = 0;
    while (rows < m_shown.size() && m_shown[rows] < newFirst)
        ++rows;
    if (rows > 0) {
        // The rows go before the ring loses their lines, so a view never reads a line that is
        // gone.
        beginRemoveRows(QModelIndex(), 0, int(rows) - 1);
        m_shown.erase(m_shown.begin(), m_shown.begin() + qint64(rows));
        endRemoveRows();
    }
    m_ring.erase(m_ring.begin(), m_ring.begin() + count);
    m_firstSeq = newFirst;
    // Lines dropped before they were considered (while paused) are never shown. For example, first
    // 0 and considered 500 with 800 dropped makes both 800.
    m_considered = qMax(m_considered, m_firstSeq);
    m_dropped += count;
}

void LogViewModel::showNew()
{
    // One past the number of the last kept line.
    const quint64 end = m_firstSeq + quint64(m_ring.size());
    std::vector<quint64> rows;
    for (quint64 seq = m_considered; seq < end; ++seq)
        if (passes(lineOf(seq)))
            rows.push_back(seq);
    m_considered = end;
    if (rows.empty())
        return;
    const int first = int(m_shown.size());
    // All of a batch's new rows are inserted in one go.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_shown.insert(m_shown.end(), rows.begin(), rows.end());
    endInsertRows();
}

void LogViewModel::clear()
{
    beginResetModel();
    // The numbering moves past the cleared lines instead of starting again at 0, so a number is
    // never reused.
    m_firstSeq += m_ring.size();
    m_considered = m_firstSeq;
    m_ring.clear();
    m_shown.clear();
    // The counters restart here, matching droppedCount's "since the start or the last clear".
    m_dropped = 0;
    m_received = 0;
    endResetModel();
    emit countsChanged();
}

QStringList LogViewModel::shownTexts() const
{
    QStringList texts;
    texts.reserve(int(m_shown.size()));
    for (quint64 seq : m_shown)
        texts << lineOf(seq).text;
    return texts;
}

QString LogViewModel::lineAt(int row) const
{
    // A row out of range gives an empty string.
    return row >= 0 && row < int(m_shown.size()) ? lineOf(m_shown[size_t(row)]).text : QString();
}

QString LogViewModel::suggestedSavePath() const
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return QDir(logFolder())
        .filePath(fileNameFor(m_serial) + QStringLiteral("-live-") + stamp + QStringLiteral(".txt"));
}

void LogViewModel::save(const QString &path)
{
    const QUrl url(path);
    // QML hands over file URLs; anything else is taken as a path as it stands.
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    if (file.isEmpty()) {
        emit saved(false, tr("未指定文件"));
        return;
    }
    // A thread of its own for each save: its start hands it the rows, and
    // its answer comes back as a queued signal.
    auto *task = new SaveTask(file, shownTexts());
    // The lambda is the whole of the thread's work; the thread ends when run() returns.
    auto *thread = QThread::create([task] { task->run(); });
    connect(task, &SaveTask::done, this, &LogViewModel::saved, Qt::QueuedConnection);
    // The task lives on the user-interface thread and is deleted there once the saving thread has
    // finished.
    connect(thread, &QThread::finished, task, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace logs
