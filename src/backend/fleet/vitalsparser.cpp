/*
 * Turns the text of one adb shell run into Vitals. `vitalsCommand` chains dumpsys battery, df,
 * uptime and two getprop calls, separated by echoed markers. `parseVitalsAnswer` cuts the answer
 * at those markers and hands each section to its parser. Each parser accepts several output
 * layouts and, when a figure is missing, gives its unknown value (-1, empty, or a reading with ok
 * false). `usbPathOf` and `hubOf` derive a phone's USB port and hub from an adb devices line.
 */
#include "fleet/vitalsparser.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace fleet {

namespace {

bool truthy(const QString &v)
{
    // Accepts "true" in any case, or "1". Anything else, including the empty value of a missing
    // key, counts as false.
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

QString healthWord(const QString &v)
{
    // Numeric codes are looked up first; the word checks below handle builds that print names.
    static const QHash<QString, QString> byCode{{"2", "good"},         {"3", "overheat"}, {"4", "dead"},
                                                {"5", "over-voltage"}, {"6", "failure"},  {"7", "cold"}};
    if (byCode.contains(v))
        return byCode.value(v);
    const QString w = v.toLower();
    // Some makers print the word ("Good", "Overheat", "Over voltage").
    for (const QString &known : {"good", "overheat", "dead", "cold"})
        if (w == known)
            return known;
    // Matches both "Over voltage" and "Overvoltage", since both begin with "over" and contain
    // "volt".
    if (w.startsWith(QLatin1String("over")) && w.contains(QLatin1String("volt")))
        return QStringLiteral("over-voltage");
    if (w.contains(QLatin1String("fail")))
        return QStringLiteral("failure");
    return QString();
}

// "1.2G", "512M", "9.3Gi", "123456" (in `bareUnit` bytes); -1 when not a size.
qint64 sizeOf(const QString &token, qint64 bareUnit)
{
    // The number may use a comma or a dot as its decimal mark; an optional letter K to P picks a
    // power of 1024, optionally followed by i and B.
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:[.,]\\d+)?)([KMGTP]?)(?:i?B?)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(token);
    if (!m.hasMatch())
        return -1;
    QString number = m.captured(1);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    const double value = number.toDouble();
    const QString suffix = m.captured(2).toUpper();
    // Without a suffix the figure counts bareUnit units and must be whole: "123456" with bareUnit
    // 1024 gives 126418944, while "1.5" gives -1.
    if (suffix.isEmpty())
        return number.contains(QLatin1Char('.')) ? -1 : qint64(value) * bareUnit;
    // Example: for "1.2G", indexOf gives 2, so power is 3 and 1.2 × 1073741824 rounds to
    // 1288490189 bytes.
    const int power = QStringLiteral("KMGTP").indexOf(suffix) + 1;
    return qint64(std::llround(value * std::pow(1024.0, power)));
}

} // namespace

BatteryReading parseDumpsysBattery(const QString &text)
{
    QHash<QString, QString> fields;
    // Each line is split at its first colon; lines with no key before a colon are skipped.
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString l = raw.trimmed();
        const int colon = l.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString key = l.left(colon).trimmed().toLower();
        // The first block is the service's own state; later blocks (history,
        // makers' extras) may repeat a key with other meanings.
        if (!fields.contains(key))
            fields.insert(key, l.mid(colon + 1).trimmed());
    }
    BatteryReading r;
    bool ok = false;
    const int level = fields.value(QStringLiteral("level")).toInt(&ok);
    // Without a usable level there is no reading at all: r keeps ok false and every other field is
    // left unset.
    if (!ok || level < 0)
        return r;
    int scale = fields.value(QStringLiteral("scale")).toInt(&ok);
    if (!ok || scale <= 0)
        scale = 100;
    // The level is scaled to a percent: level 45 on scale 50 gives 90. A missing or non-positive
    // scale counts as 100.
    r.level = qBound(0, int(std::lround(level * 100.0 / scale)), 100);
    // A level above its scale rejects the whole reading, including the bounded percent just
    // computed.
    if (level > scale)
        return BatteryReading(); // not a battery level at all
    r.ok = true;

    const QString temp = fields.value(QStringLiteral("temperature"));
    const double t = temp.toDouble(&ok);
    if (ok) {
        // BatteryService prints tenths of a degree as an integer; a few
        // makers' builds print degrees with a decimal point.
        const double c = temp.contains(QLatin1Char('.')) ? t : t / 10.0;
        if (c > -40 && c < 150) {
            r.hasTemperature = true;
            r.temperatureC = c;
        }
    }

    // Every powered flag sets plugged, but source keeps the first one in this order, so "ac" wins
    // when ac and usb are both true.
    for (const char *source : {"ac", "usb", "wireless", "dock"}) {
        if (truthy(fields.value(QLatin1String(source) + QLatin1String(" powered")))) {
            r.plugged = true;
            if (r.source.isEmpty())
                r.source = QLatin1String(source);
        }
    }
    const QString status = fields.value(QStringLiteral("status")).toLower();
    // Status may be a code or a word. Charging forces plugged on, full counts as charging only
    // when plugged, and discharging or not charging clears it. Any other status, empty included,
    // follows plugged.
    if (status == QLatin1String("2") || status == QLatin1String("charging")) {
        r.charging = true;
        r.plugged = true;
    } else if (status == QLatin1String("5") || status == QLatin1String("full")) {
        r.charging = r.plugged;
    } else if (status == QLatin1String("3") || status == QLatin1String("4") ||
               status.contains(QLatin1String("discharg")) || status.contains(QLatin1String("not charging"))) {
        r.charging = false;
    } else {
        r.charging = r.plugged;
    }
    r.health = healthWord(fields.value(QStringLiteral("health")));
    return r;
}

QVector<DfRow> parseDf(const QString &text)
{
    QVector<DfRow> rows;
    // Android 4's toolbox: "/data: 1548544K total, 226432K used, 1322112K available (block size 4096)".
    static const QRegularExpression oldForm(
        QStringLiteral("^(\\S+):\\s+\\S+\\s+total,\\s+\\S+\\s+used,\\s+(\\S+)\\s+available"));
    // Bare figures count as kibibytes until a header's blocks column says otherwise. freeColumn
    // stays -1 until a header is seen, so rows before any header are skipped.
    qint64 bareUnit = 1024;
    int freeColumn = -1;
    bool mountLast = true;
    QString carried; // a long filesystem name printed on a line of its own
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString l = raw.trimmed();
        if (l.isEmpty())
            continue;
        // The old form gives units inside each size, so it is parsed with a bare unit of one byte.
        if (const auto m = oldForm.match(l); m.hasMatch()) {
            const qint64 free = sizeOf(m.captured(2), 1);
            if (free >= 0)
                rows.append({m.captured(1), free});
            continue;
        }
        if (l.startsWith(QLatin1String("Filesystem"), Qt::CaseInsensitive)) {
            const QStringList h = l.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            freeColumn = -1;
            for (int i = 0; i < h.size(); ++i) {
                const QString w = h.at(i).toLower();
                if (w == QLatin1String("available") || w == QLatin1String("avail") || w == QLatin1String("free"))
                    freeColumn = i;
                static const QRegularExpression blocks(QStringLiteral("^(\\d+)([kmg]?)-blocks$"));
                // For example, "1k-blocks" makes bare figures kibibytes and "512-blocks" makes
                // them 512-byte blocks.
                if (const auto b = blocks.match(w); b.hasMatch())
                    bareUnit = b.captured(1).toLongLong() * (b.captured(2) == QLatin1String("k")   ? 1024
                                                             : b.captured(2) == QLatin1String("m") ? 1024 * 1024
                                                             : b.captured(2) == QLatin1String("g") ? 1024 * 1024 * 1024
                                                                                                   : 1);
            }
            // With a "Mounted on" column the mount point is the last column; otherwise it is taken
            // from the first.
            mountLast = l.contains(QLatin1String("Mounted"), Qt::CaseInsensitive);
            carried.clear();
            continue;
        }
        if (freeColumn < 0)
            continue;
        QStringList cols = l.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A one-word line under a Mounted header is a filesystem name too long for its row. It is
        // prepended to the next line so the column indices match the header again.
        if (cols.size() == 1 && mountLast) {
            carried = cols.first();
            continue;
        }
        if (!carried.isEmpty()) {
            cols.prepend(carried);
            carried.clear();
        }
        if (cols.size() <= freeColumn)
            continue;
        const qint64 free = sizeOf(cols.at(freeColumn), bareUnit);
        if (free < 0)
            continue;
        rows.append({mountLast ? cols.last() : cols.first(), free});
    }
    return rows;
}

qint64 dataFree(const QVector<DfRow> &rows)
{
    // The first row mounted exactly at /data wins; -1 when df listed none.
    for (const DfRow &r : rows)
        if (r.mount == QLatin1String("/data"))
            return r.freeBytes;
    return -1;
}

qint64 sdcardFree(const QVector<DfRow> &rows)
{
    // The first row whose mount is one of these shared-storage paths wins, in df's row order.
    for (const DfRow &r : rows) {
        const QString &m = r.mount;
        if (m == QLatin1String("/sdcard") || m == QLatin1String("/mnt/sdcard") ||
            m.startsWith(QLatin1String("/storage/")) || m.startsWith(QLatin1String("/mnt/shell/emulated")) ||
            m.startsWith(QLatin1String("/mnt/runtime/")) || m == QLatin1String("/data/media"))
            return r.freeBytes;
    }
    return -1;
}

qint64 parseUptime(const QString &text)
{
    static const QRegularExpression proc(QStringLiteral("^\\s*(\\d+)(?:\\.\\d+)?\\s+\\d+(?:\\.\\d+)?\\s*$"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression toolbox(
        QStringLiteral("up time:\\s*(?:(\\d+)\\s+days?,\\s*)?(\\d+):(\\d+):(\\d+)"));
    static const QRegularExpression procps(
        QStringLiteral("\\bup\\s+(?:(\\d+)\\s+days?,?\\s*)?(?:(\\d+):(\\d+)|(\\d+)\\s+min)?"));
    // The forms are tried in order: the two numbers of /proc/uptime (whole seconds kept),
    // toolbox's "up time: D days, HH:MM:SS", then procps' "up D days, H:MM" or "up N min".
    if (const auto m = proc.match(text); m.hasMatch())
        return m.captured(1).toLongLong();
    if (const auto m = toolbox.match(text); m.hasMatch())
        return m.captured(1).toLongLong() * 86400 + m.captured(2).toLongLong() * 3600 +
               m.captured(3).toLongLong() * 60 + m.captured(4).toLongLong();
    // The procps pattern can match a bare "up" with every group empty, so days, hours or minutes
    // must be present. Example: "up 2 days, 3:04" gives 172800 + 10800 + 240 = 183840.
    if (const auto m = procps.match(text);
        m.hasMatch() && (m.capturedLength(1) || m.capturedLength(2) || m.capturedLength(4))) {
        qint64 s = m.captured(1).toLongLong() * 86400;
        if (m.capturedLength(2))
            s += m.captured(2).toLongLong() * 3600 + m.captured(3).toLongLong() * 60;
        else
            s += m.captured(4).toLongLong() * 60;
        return s;
    }
    return -1;
}

QString usbPathOf(const QString &devicesLine)
{
    // Takes what follows a "usb:" token at the start of the line or after whitespace; empty when
    // there is none.
    static const QRegularExpression re(QStringLiteral("(?:^|\\s)usb:(\\S+)"));
    const auto m = re.match(devicesLine);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString hubOf(const QString &usbPath)
{
    // Only paths shaped bus-port(.port)* are accepted; anything else, an empty path included,
    // gives an empty hub, which HubWatch::left skips.
    static const QRegularExpression path(QStringLiteral("^\\d+-\\d+(?:\\.\\d+)*$"));
    if (!path.match(usbPath).hasMatch())
        return QString();
    const int dot = usbPath.lastIndexOf(QLatin1Char('.'));
    // Example: "1-1.4.2" gives "1-1.4"; a path with no dot, such as "1-3", gives its bus "1".
    return dot > 0 ? usbPath.left(dot) : usbPath.left(usbPath.indexOf(QLatin1Char('-')));
}

namespace {
const char kDfMark[] = "@@vitals-df";
const char kUptimeMark[] = "@@vitals-uptime";
const char kPropsMark[] = "@@vitals-props";
} // namespace

QString vitalsCommand()
{
    // Commands are joined with semicolons, so each marker is echoed even when the command before
    // it prints nothing or fails.
    return QStringLiteral("dumpsys battery; echo %1; df /data /sdcard; echo %2; uptime; echo %3; "
                          "getprop ro.build.version.release; getprop ro.build.version.sdk")
        .arg(QLatin1String(kDfMark), QLatin1String(kUptimeMark), QLatin1String(kPropsMark));
}

Vitals parseVitalsAnswer(const QString &answer, qint64 readAtMs)
{
    Vitals v;
    v.readAtMs = readAtMs;
    QString text = answer;
    text.remove(QLatin1Char('\r'));
    // A missing marker gives -1, and its section is empty. When only the following marker is
    // missing, the section runs to the end of the text.
    const int df = text.indexOf(QLatin1String(kDfMark));
    const int up = text.indexOf(QLatin1String(kUptimeMark));
    const int props = text.indexOf(QLatin1String(kPropsMark));
    auto section = [&](int from, int to) {
        if (from < 0)
            return QString();
        return text.mid(from, to > from ? to - from : -1);
    };
    // The battery text is everything before the df marker, or the whole answer when that marker is
    // absent.
    const BatteryReading b = parseDumpsysBattery(df >= 0 ? text.left(df) : text);
    if (b.ok) {
        v.level = b.level;
        v.hasTemperature = b.hasTemperature;
        v.temperatureC = b.temperatureC;
        v.plugged = b.plugged;
        v.charging = b.charging;
        v.source = b.source;
        v.health = b.health;
    }
    const QVector<DfRow> rows = parseDf(section(df, up));
    v.dataFreeBytes = dataFree(rows);
    v.sdcardFreeBytes = sdcardFree(rows);
    // The uptime section still starts with its own marker, which is cut off before parsing.
    v.uptimeS = parseUptime(section(up, props).mid(int(qstrlen(kUptimeMark))));
    if (props >= 0) {
        const QStringList lines =
            text.mid(props + int(qstrlen(kPropsMark))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        static const QRegularExpression version(QStringLiteral("^\\d+(?:\\.\\d+)*[A-Za-z]?$"));
        // The first prop line is the release, kept only when it looks like a version such as "9"
        // or "8.1.0". The second line is the API level, kept only from 1 to 999.
        if (!lines.isEmpty() && version.match(lines.at(0).trimmed()).hasMatch())
            v.androidVersion = lines.at(0).trimmed();
        bool ok = false;
        const int api = lines.value(1).trimmed().toInt(&ok);
        if (ok && api > 0 && api < 1000)
            v.apiLevel = api;
    }
    return v;
}

} // namespace fleet
