/*
 * Simulates a phone's logcat. A PhoneLog is created on first use as a child of its Phone and found
 * again by object name. It keeps a bounded deque of threadtime lines and, while a nonzero log-rate
 * fault is set, a timer-driven generator that appends lines and emits each batch. command parses
 * logcat arguments to clear, dump, or leave a long-running shell result, and follow later serves
 * that result by writing the backlog and then every emitted batch. faultSwitched reconfigures the
 * generator, and bugreportz writes the buffer to a file in the phone's filesystem.
 */
#include "logcat.h"

#include "phone.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace logcat {
namespace {

// What the buffer keeps; a real phone's main buffer holds about as much text.
constexpr int kBufferLines = 100000;
// The generator's tick: at 5 000 lines a second, about 100 lines a write.
constexpr int kTickMs = 20;

struct Entry
{
    qint64 ms;       // since the epoch
    QByteArray text; // the threadtime line with its line feed
};

struct Source
{
    const char *tag;
    int pid;
    int tid;
    const char *text;
};

// Generated lines rotate through these sources in order, one for each sequence number.
const Source kSources[] = {
    {"ActivityManager", 1021, 1043, "Start proc for service"},
    {"WindowManager", 1021, 1068, "Relayout window"},
    {"SimLoad", 4242, 4250, "working on item"},
    {"chatty", 1021, 1021, "uid=1000 system_server expire lines"},
    {"InputDispatcher", 1021, 1102, "Delivering touch"},
};

QByteArray threadtime(qint64 ms, int pid, int tid, char level, const QByteArray &tag, const QByteArray &message)
{
    // Local time without a year, in threadtime's layout.
    const QByteArray time = QDateTime::fromMSecsSinceEpoch(ms).toString("MM-dd HH:mm:ss.zzz").toLatin1();
    // The pid and tid are right-aligned to 5 columns, and the tag is padded to 8.
    QByteArray out = time + ' ' + QByteArray::number(pid).rightJustified(5, ' ') + ' ' +
                     QByteArray::number(tid).rightJustified(5, ' ') + ' ' + level + ' ' + tag.leftJustified(8, ' ') +
                     ": " + message + '\n';
    return out;
}

class PhoneLog : public QObject
{
    Q_OBJECT
public:
    explicit PhoneLog(Phone *phone)
        : QObject(phone)
        , m_phone(phone)
    {
        setObjectName(QStringLiteral("phonelog"));
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        add(now, threadtime(now, 1000, 1000, 'I', "ActivityManager", "Start proc com.android.systemui"));
        add(now, threadtime(now, 2000, 2000, 'I', "phonesim", "simulated phone " + phone->config().name.toUtf8()));
        m_tick.setInterval(kTickMs);
        connect(&m_tick, &QTimer::timeout, this, &PhoneLog::generate);
    }

    static PhoneLog *of(Phone *phone)
    {
        // Each phone has at most one PhoneLog, found by name among its direct children. The first
        // call creates it, so the buffer lives as long as the phone.
        auto *log = phone->findChild<PhoneLog *>(QStringLiteral("phonelog"), Qt::FindDirectChildrenOnly);
        return log ? log : new PhoneLog(phone);
    }

    // Rate and levels come from the faults at each change.
    void configure()
    {
        // The rate is 0 when the fault is absent, and negative values are clamped to 0.
        const int rate = m_phone->hasFault("log-rate") ? qMax(0, m_phone->faultInt("log-rate", 100)) : 0;
        const QByteArray levels = m_phone->faultValue("log-levels").toLatin1();
        m_levels.clear();
        for (char c : levels)
            if (QByteArray("VDIWEF").contains(c))
                m_levels += c;
        if (m_levels.isEmpty())
            m_levels = "VDDIIIIWE";
        // The clock and the produced count restart only when the rate changes, so changing only
        // the levels keeps the pace.
        if (rate != m_rate) {
            m_rate = rate;
            m_produced = 0;
            m_clock.start();
        }
        if (m_rate > 0 && !m_tick.isActive())
            m_tick.start();
        else if (m_rate == 0)
            m_tick.stop();
    }

    void clear() { m_lines.clear(); }

    // The lines from the first one at or after `fromMs`, or the last `last` ones (when >= 0).
    QByteArray text(qint64 fromMs, int last) const
    {
        auto it = m_lines.cbegin();
        // last takes precedence over fromMs. A count larger than the buffer returns everything,
        // and 0 returns nothing.
        if (last >= 0)
            it = m_lines.cend() - qMin<qint64>(last, qint64(m_lines.size()));
        else
            while (it != m_lines.cend() && it->ms < fromMs)
                ++it;
        QByteArray out;
        for (; it != m_lines.cend(); ++it)
            out += it->text;
        return out;
    }

    // Total lines the generator wrote: the number the next one carries.
    quint64 sequence() const { return m_sequence; }

signals:
    void appended(const QByteArray &lines);

private:
    void add(qint64 ms, const QByteArray &text)
    {
        m_lines.push_back({ms, text});
        // Lines beyond the limit are dropped from the front.
        while (int(m_lines.size()) > kBufferLines)
            m_lines.pop_front();
    }

    void generate()
    {
        // Generation catches up instead of ticking. Due lines are elapsed ms × rate / 1000: at
        // 5000 lines/s after 20 ms, 100 are due. A late tick writes all the missed lines in one
        // chunk with one timestamp.
        const qint64 due = m_clock.elapsed() * m_rate / 1000;
        if (due <= m_produced)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QByteArray chunk;
        for (; m_produced < due; ++m_produced) {
            // The sequence selects both the source and the level. With 5 sources and the 9 default
            // levels, the pattern repeats every 45 lines.
            const Source &s = kSources[m_sequence % (sizeof kSources / sizeof kSources[0])];
            const char level = m_levels.at(int(m_sequence % quint64(m_levels.size())));
            const QByteArray line =
                threadtime(now, s.pid, s.tid, level, s.tag, "load " + QByteArray::number(m_sequence) + ' ' + s.text);
            ++m_sequence;
            add(now, line);
            chunk += line;
        }
        emit appended(chunk);
    }

    Phone *m_phone;
    std::deque<Entry> m_lines;
    QTimer m_tick;
    QElapsedTimer m_clock;
    QByteArray m_levels;
    int m_rate = 0;
    qint64 m_produced = 0;
    quint64 m_sequence = 0;
};

// -T / -t: a count of lines, or a time "MM-dd HH:mm:ss.mmm" (this year).
bool parseStart(const QString &value, qint64 *fromMs, int *last)
{
    bool isCount = false;
    // A bare number is a line count, and negative counts become 0.
    const int n = value.toInt(&isCount);
    if (isCount) {
        *last = qMax(0, n);
        return true;
    }
    // The input has no year, so the current year is prefixed before parsing.
    const QString year = QString::number(QDate::currentDate().year());
    const QDateTime t = QDateTime::fromString(year + '-' + value.trimmed(), "yyyy-MM-dd HH:mm:ss.zzz");
    if (!t.isValid())
        return false;
    *fromMs = t.toMSecsSinceEpoch();
    return true;
}

struct Request
{
    bool dump = false;
    bool clear = false;
    qint64 fromMs = 0;
    int last = -1;
    QString error;
};

Request parse(const QStringList &a)
{
    Request r;
    for (int i = 0; i < a.size(); ++i) {
        const QString &w = a[i];
        if (w == "-d") {
            r.dump = true;
        } else if (w == "-c") {
            r.clear = true;
        } else if (w == "-t" || w == "-T") {
            // -t implies a dump. -T only sets the start point, so without -d the call follows from
            // there.
            r.dump = r.dump || w == "-t";
            // Past the end of the arguments, a.value gives an empty string, which fails to parse
            // and becomes an error.
            if (!parseStart(a.value(++i), &r.fromMs, &r.last))
                r.error = "logcat: invalid time " + a.value(i);
        } else if (w == "-v" || w == "-b" || w == "-s" || w == "--format" || w == "--buffer") {
            // These options take a value, which is skipped. -s does not take one.
            if (w != "-s")
                ++i;
        }
        // Filter specs (TAG:LEVEL, *:S) keep everything here.
    }
    return r;
}

} // namespace

int command(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    PhoneLog *log = PhoneLog::of(c.phone);
    const Request r = parse(a);
    // The checks run in this order: parse error, then clear (which wins over -d), then dump.
    // Anything else becomes a follow: the shell result is marked long-running and keeps argv so
    // that follow() can parse it again.
    if (!r.error.isEmpty()) {
        *io.err += line(r.error);
        return 1;
    }
    if (r.clear) {
        log->clear();
        return 0;
    }
    if (r.dump) {
        *io.out += "--------- beginning of main\n";
        *io.out += log->text(r.fromMs, r.last);
        return 0;
    }
    ShellResult &res = c.shell.result();
    res.longRunning = true;
    res.argv = c.argv;
    c.shell.stop();
    return 0;
}

bool isFollow(const ShellResult &r)
{
    // A follow is recognised as a long-running result whose first argument ends in "logcat".
    return r.longRunning && r.argv.value(0).endsWith(QLatin1String("logcat"));
}

void follow(Phone *phone, const QStringList &argv, QObject *owner, std::function<void(const QByteArray &)> write)
{
    PhoneLog *log = PhoneLog::of(phone);
    const Request r = parse(argv.mid(1));
    // The follower goes with the stream it writes to.
    auto *follower = new QObject(owner);
    // Deleting the follower with its owner disconnects this connection, so nothing is written
    // after the stream is gone.
    QObject::connect(log, &PhoneLog::appended, follower, [write](const QByteArray &lines) { write(lines); });
    phone->log("logcat_follow", {{"args", argv.mid(1).join(' ')}});
    // The backlog selected by -T/-t goes out first. After that, each generated chunk is written as
    // it is emitted.
    write("--------- beginning of main\n" + log->text(r.fromMs, r.last));
}

void faultSwitched(Phone *phone, const QString &name)
{
    // Any fault whose name starts with "log-" reconfigures the generator, creating the PhoneLog if
    // needed.
    if (name.startsWith(QLatin1String("log-")))
        PhoneLog::of(phone)->configure();
}

// adb's bugreport asks for the version, then for a zipped report it pulls.
int bugreportz(const ShellCall &c, const QStringList &a, ShellIo &io)
{
    // -v reports the version on stderr and writes no file.
    if (a.contains("-v")) {
        *io.err += "bugreportz 1.1\n";
        return 0;
    }
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd-HH-mm-ss");
    // The timestamp has one-second resolution, so two calls within the same second write to the
    // same path.
    const QString path = "/bugreports/bugreport-" + c.phone->config().product + '-' + stamp + ".zip";
    // A stored ZIP with one entry would be more than a stand-in needs: the
    // signature and the log are what a reader of the pulled file checks.
    QByteArray zip = "PK\x03\x04";
    // The signature bytes are followed by a title line and the whole current buffer.
    zip += "bugreport of " + c.phone->config().name.toUtf8() + '\n';
    zip += PhoneLog::of(c.phone)->text(0, -1);
    if (!c.phone->vfs().writeFile(path, zip)) {
        *io.out += line("FAIL:could not write " + path);
        return 1;
    }
    // -p adds a BEGIN line and a fixed progress line before OK.
    if (a.contains("-p")) {
        *io.out += line("BEGIN:" + path);
        *io.out += "PROGRESS:50/100\n";
    }
    *io.out += line("OK:" + path);
    return 0;
}

} // namespace logcat

#include "logcat.moc"
