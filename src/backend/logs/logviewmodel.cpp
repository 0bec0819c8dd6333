#include "logs/logviewmodel.h"

#include "configtable.h"
#include "logs/logcollection.h"
#include "logs/logreader.h"
#include "operations/operations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRunnable>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

namespace logs {

namespace {
// Below this a ring would hide what a single batch carried.
constexpr int kMinCapacity = 1000;
} // namespace

LogViewModel::LogViewModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_capacity(qMax(kMinCapacity, config::value<int>(config::Key::LogRingLines)))
{
}

LogViewModel::~LogViewModel()
{
    stop();
}

int LogViewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant LogViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_shown.size()))
        return QVariant();
    const LogLine &line = lineOf(m_shown[size_t(index.row())]);
    switch (role) {
    case Qt::DisplayRole:
    case TextRole:
        return line.text;
    case LevelRole:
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
    return {{TextRole, "text"}, {LevelRole, "level"},     {TimeRole, "time"},
            {TagRole, "tag"},   {MessageRole, "message"}, {ParsedRole, "parsed"}};
}

void LogViewModel::setSerial(const QString &serial)
{
    if (serial == m_serial)
        return;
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
    lines = qMax(kMinCapacity, lines);
    if (lines == m_capacity)
        return;
    m_capacity = lines;
    if (int(m_ring.size()) > m_capacity)
        dropFront(int(m_ring.size()) - m_capacity);
    emit capacityChanged();
    emit countsChanged();
}

void LogViewModel::start()
{
    if (m_reader || m_serial.isEmpty())
        return;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("log ") + m_serial);
    m_reader = new LogReader(operations::Operations::adbPath(), m_serial);
    m_reader->moveToThread(m_thread);
    // Queued: the reader emits on its own thread.
    connect(m_reader, &LogReader::linesRead, this, &LogViewModel::append, Qt::QueuedConnection);
    connect(
        m_reader, &LogReader::stateChanged, this,
        [this](int state, const QString &detail) {
            m_state = state;
            m_stateDetail = detail;
            emit stateChanged();
        },
        Qt::QueuedConnection);
    m_thread->start();
    QMetaObject::invokeMethod(m_reader, &LogReader::start, Qt::QueuedConnection);
    emit runningChanged();
}

void LogViewModel::stop()
{
    if (!m_reader)
        return;
    m_reader->disconnect(this);
    LogReader *reader = m_reader;
    m_reader = nullptr;
    // The reader ends its children (killed, never waited on) on its own
    // thread; the wait is for that thread's loop to end, not for the phone.
    QMetaObject::invokeMethod(
        reader,
        [reader] {
            reader->stop();
            delete reader;
        },
        Qt::QueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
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
    if (!m_paused)
        showNew();
    emit pausedChanged();
}

void LogViewModel::setMinLevel(int rank)
{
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
    if (!m_tagFilter.isEmpty() && (!line.parsed() || !line.tag().contains(m_tagFilter, Qt::CaseInsensitive)))
        return false;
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
        m_pattern = QRegularExpression(m_textFilter, QRegularExpression::CaseInsensitiveOption);
        if (!m_pattern.isValid())
            m_filterError = tr("正则表达式无效：%1").arg(m_pattern.errorString());
        else
            m_pattern.optimize();
    }
    beginResetModel();
    m_shown.clear();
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
    m_received += lines.size();
    // Trimmed first, so a batch larger than the ring never shows rows it then takes away.
    if (int(m_ring.size()) > m_capacity)
        dropFront(int(m_ring.size()) - m_capacity);
    if (!m_paused)
        showNew();
    emit countsChanged();
}

void LogViewModel::dropFront(int count)
{
    const quint64 newFirst = m_firstSeq + quint64(count);
    size_t rows = 0;
    while (rows < m_shown.size() && m_shown[rows] < newFirst)
        ++rows;
    if (rows > 0) {
        beginRemoveRows(QModelIndex(), 0, int(rows) - 1);
        m_shown.erase(m_shown.begin(), m_shown.begin() + qint64(rows));
        endRemoveRows();
    }
    m_ring.erase(m_ring.begin(), m_ring.begin() + count);
    m_firstSeq = newFirst;
    m_considered = qMax(m_considered, m_firstSeq);
    m_dropped += count;
}

void LogViewModel::showNew()
{
    const quint64 end = m_firstSeq + quint64(m_ring.size());
    std::vector<quint64> rows;
    for (quint64 seq = m_considered; seq < end; ++seq)
        if (passes(lineOf(seq)))
            rows.push_back(seq);
    m_considered = end;
    if (rows.empty())
        return;
    const int first = int(m_shown.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_shown.insert(m_shown.end(), rows.begin(), rows.end());
    endInsertRows();
}

void LogViewModel::clear()
{
    beginResetModel();
    m_firstSeq += m_ring.size();
    m_considered = m_firstSeq;
    m_ring.clear();
    m_shown.clear();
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
    const QString file = url.isLocalFile() ? url.toLocalFile() : path;
    if (file.isEmpty()) {
        emit saved(false, tr("未指定文件"));
        return;
    }
    // The texts are shared, not copied; the worker only joins and writes them.
    const QStringList texts = shownTexts();
    QPointer<LogViewModel> self(this);
    QThreadPool::globalInstance()->start(QRunnable::create([self, file, texts] {
        QString error;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSaveFile out(file);
        if (out.open(QIODevice::WriteOnly)) {
            QByteArray chunk;
            for (const QString &t : texts) {
                chunk += t.toUtf8();
                chunk += '\n';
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
        QMetaObject::invokeMethod(
            qApp,
            [self, file, error] {
                if (self)
                    emit self->saved(error.isEmpty(), error.isEmpty() ? file : file + QStringLiteral(": ") + error);
            },
            Qt::QueuedConnection);
    }));
}

} // namespace logs
