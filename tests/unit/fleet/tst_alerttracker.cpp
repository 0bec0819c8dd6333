// Alert crossings with hysteresis, fed as readings at times of a fake clock,
// and the bounded 24 h history of level and temperature.
#include "fleet/alerttracker.h"
#include "fleet/vitalshistory.h"

#include <QtTest>

using namespace fleet;

namespace {

// "t=MIN temp=C level=PCT plug|unplug free=MB" → a reading; fields left out
// stay as the previous reading had them (a phone's figures change one at a time).
Vitals readingOf(const QString &line, Vitals previous, qint64 *atMs)
{
    Vitals v = previous;
    for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Section 0 is the text before the first '='. Section 1 onwards is everything after it, so
        // bare words such as "plug" get an empty value.
        const QString key = word.section(QLatin1Char('='), 0, 0);
        const QString value = word.section(QLatin1Char('='), 1);
        // t is in minutes and may be fractional. For example, t=1441 becomes 86460000 ms, just
        // past a day.
        if (key == "t")
            *atMs = qint64(value.toDouble() * 60 * 1000);
        else if (key == "temp") {
            v.hasTemperature = value != "none";
            v.temperatureC = value.toDouble();
        } else if (key == "level")
            v.level = value.toInt();
        else if (key == "plug")
            v.plugged = v.charging = true;
        else if (key == "unplug")
            v.plugged = v.charging = false;
        else if (key == "stalled") // on a charger that does not charge (status 4)
            v.plugged = true, v.charging = false;
        else if (key == "free")
            v.dataFreeBytes = v.sdcardFreeBytes = value.toLongLong() * 1024 * 1024;
    }
    // A line without t keeps the time of the previous reading through atMs.
    v.readAtMs = *atMs;
    return v;
}

// Each event becomes "+" or "-" and its name, joined by ',' in the order update returned them. A
// reading with no events gives an empty string, which leaves an empty slot between ';'.
QString eventText(const QVector<AlertEvent> &events)
{
    QStringList words;
    for (const AlertEvent &e : events) {
        const QString name = e.kind == Hot          ? "hot"
                             : e.kind == Critical   ? "critical"
                             : e.kind == LowBattery ? "low"
                             : e.kind == StorageLow ? "storage"
                                                    : "wear";
        words << (e.raised ? "+" : "-") + name;
    }
    return words.join(',');
}

} // namespace

class TestAlertTracker : public QObject
{
    Q_OBJECT

private slots:
    void crossings_data();
    void crossings();
    void thresholdsComeFromTheSettings();
    void historyIsBoundedToADay();
    void historyKeepsOneSampleAMinute();
    void historyAfterTheClockWentBack();
};

// The events column has one slot per reading, the start reading included, so a row with n readings
// has n−1 separators.
void TestAlertTracker::crossings_data()
{
    QTest::addColumn<QString>("readings"); // ';' between readings
    QTest::addColumn<QString>("events");   // what each reading raised or ended, ';' between readings

    // A cool phone at 80 % on a charger with 4000 MB free raises nothing, so every row starts from
    // a quiet state.
    const QString start = "t=0 temp=30 level=80 plug free=4000";
    // The rows rely on a default-constructed AlertThresholds: 45 °C warning, 50 °C critical, 15 %
    // low, 500 MB free and a one-day hold. So 44.9 stays quiet.
    QTest::newRow("cool phone: nothing") << start + ";t=1;t=2 temp=44.9"
                                         << ";;";
    // Exactly 45 raises hot, and readings that stay hot repeat nothing.
    QTest::newRow("warning at the line, once") << start + ";t=1 temp=45;t=2 temp=46;t=3 temp=45"
                                               << ";+hot;;";
    // Dipping to 44.8 or 43.5 does not end the alert. In the next row 42.9 does, so the point
    // where it ends lies between those two.
    QTest::newRow("wavering on the line repeats nothing")
        << start + ";t=1 temp=45.1;t=2 temp=44.8;t=3 temp=45.2;t=4 temp=43.5;t=5 temp=45.0"
        << ";+hot;;;;";
    QTest::newRow("cools past the margin, then again hot") << start + ";t=1 temp=46;t=2 temp=42.9;t=3 temp=45.5"
                                                           << ";+hot;-hot;+hot";
    // Critical ends at 47.9 but not at 49, and hot stays raised until 42. Each level has its own
    // way down.
    QTest::newRow("warning then critical then cooling in two steps")
        << start + ";t=1 temp=47;t=2 temp=50;t=3 temp=49;t=4 temp=47.9;t=5 temp=42"
        << ";+hot;+critical;;-critical;-hot";
    // A jump from cool straight to 55 gives only +critical, with no separate +hot.
    QTest::newRow("straight past both lines is one crossing") << start + ";t=1 temp=55"
                                                              << ";+critical";
    // Cooling from critical in one reading ends both alerts, critical first.
    QTest::newRow("critical phone cooling at once ends both") << start + ";t=1 temp=55;t=2 temp=30"
                                                              << ";+critical;-critical,-hot";
    // A reading without a temperature neither raises nor ends anything, so the later 46 is still
    // the same hot spell.
    QTest::newRow("unknown temperature keeps the state") << start + ";t=1 temp=47;t=2 temp=none;t=3 temp=46"
                                                         << ";+hot;;";

    // The alert needs the level at or under 15 while not charging: 16 stays quiet and 15 raises
    // it.
    QTest::newRow("low and not charging") << start + ";t=1 level=16 unplug;t=2 level=15;t=3 level=14"
                                          << ";;+low;";
    QTest::newRow("low on a charger is no alert") << start + ";t=1 level=10"
                                                  << ";";
    // Plugged in but not charging counts as not charging.
    QTest::newRow("charger that does not charge counts as not charging") << start + ";t=1 level=10 stalled"
                                                                         << ";+low";
    QTest::newRow("plugged in ends it at once") << start + ";t=1 level=10 unplug;t=2 plug"
                                                << ";+low;-low";
    // 18 and 20 keep the alert. It ends only at 21, more than 5 points above the line.
    QTest::newRow("a level creeping up ends it past the margin")
        << start + ";t=1 level=15 unplug;t=2 level=18;t=3 level=20;t=4 level=21"
        << ";+low;;;-low";

    // 499 MB is under the line. 520 and 450 change nothing, and only 600 ends the alert.
    QTest::newRow("storage under the line, hysteresis")
        << start + ";t=1 free=499;t=2 free=520;t=3 free=450;t=4 free=600"
        << ";+storage;;;-storage";
    // Exactly 500 MB free is not under the line, so nothing is raised.
    QTest::newRow("exactly the line is enough") << start + ";t=1 free=500"
                                                << ";";

    // At t=1440, exactly one day held at 100 % on the charger, nothing is raised yet. At 1441 wear
    // is raised, and only once.
    QTest::newRow("held full for over a day") << "t=0 temp=30 level=100 plug free=4000;t=600;t=1440;t=1441;t=1500"
                                              << ";;;+wear;";
    // Sagging to 98 and 97 while still plugged keeps the hold that started at t=0.
    QTest::newRow("sagging on the charger stays held")
        << "t=0 temp=30 level=100 plug free=4000;t=700 level=98;t=1300 level=97;t=1441 level=100"
        << ";;;+wear";
    // Unplugging at 1000 resets the hold. It starts again at the replug at 1001, so wear comes at
    // 2442 = 1001 + 1441.
    QTest::newRow("unplugged resets the day")
        << "t=0 temp=30 level=100 plug free=4000;t=1000 unplug;t=1001 plug;t=2000;t=2442"
        << ";;;;+wear";
    QTest::newRow("worn phone unplugged ends it") << "t=0 temp=30 level=100 plug free=4000;t=1441;t=1442 unplug"
                                                  << ";+wear;-wear";
    // A hold only starts at 100 %, so 99 % never leads to wear however long it lasts.
    QTest::newRow("99 % never starts the hold") << "t=0 temp=30 level=99 plug free=4000;t=2000"
                                                << ";";
    // Three alerts raised by one reading come in the order critical, low, storage.
    QTest::newRow("several at once, in a fixed order") << start + ";t=1 temp=51 level=5 unplug free=100"
                                                       << ";+critical,+low,+storage";
}

void TestAlertTracker::crossings()
{
    QFETCH(QString, readings);
    QFETCH(QString, events);
    AlertTracker tracker;
    AlertThresholds thresholds;
    Vitals v;
    // The time carries over between lines, so a reading without t reuses the previous one.
    qint64 at = 0;
    QStringList got;
    // The start line is the first reading, so its events fill the first slot.
    for (const QString &line : readings.split(QLatin1Char(';'))) {
        v = readingOf(line, v, &at);
        got << eventText(tracker.update(v, thresholds, at));
    }
    QCOMPARE(got.join(';'), events);
}

void TestAlertTracker::thresholdsComeFromTheSettings()
{
    // These expected defaults assume the store holds no VarelConfig values.
    const AlertThresholds defaults = AlertThresholds::fromSettings();
    QCOMPARE(defaults.tempWarnC, 45.0);
    QCOMPARE(defaults.tempCriticalC, 50.0);
    QCOMPARE(defaults.lowLevel, 15);
    QCOMPARE(defaults.minFreeBytes, 500LL * 1024 * 1024);
    QCOMPARE(defaults.fullHoldMs, 24LL * 3600 * 1000);

    QSettings settings;
    settings.setValue("VarelConfig/fleetTempWarnC", 40);
    settings.setValue("VarelConfig/fleetTempCriticalC", 35); // under the warning: raised to it
    settings.setValue("VarelConfig/fleetFullHoldHours", 0);  // at least an hour
    const AlertThresholds t = AlertThresholds::fromSettings();
    // The values are removed before the checks, because a failed QCOMPARE returns at once and
    // would otherwise leave them stored.
    settings.remove("VarelConfig");
    QCOMPARE(t.tempWarnC, 40.0);
    // A critical line of 35 under a warning of 40 is lifted to 40.
    QCOMPARE(t.tempCriticalC, 40.0);
    QCOMPARE(t.fullHoldMs, 3600LL * 1000);
}

void TestAlertTracker::historyIsBoundedToADay()
{
    VitalsHistory h;
    const qint64 minute = 60 * 1000;
    // Three days of one-minute samples; levels i % 101 stay within 0..100, and temperatures cycle
    // from 30.0 to 30.9.
    for (int i = 0; i < 3 * 24 * 60; ++i)
        h.add(i * minute, i % 101, true, 30 + (i % 10) / 10.0);
    QCOMPARE(h.size(), VitalsHistory::kMaxSamples);
    const qint64 last = (3 * 24 * 60 - 1) * minute;
    QCOMPARE(h.timeOf(h.size() - 1), last);
    // The oldest kept sample lies exactly kSpanMs before the newest, so a sample right on the
    // span's edge survives.
    QCOMPARE(h.timeOf(0), last - VitalsHistory::kSpanMs);
    // The last index is 4319, so the level is 4319 % 101 = 77 and the temperature 30 + 9/10 =
    // 30.9.
    QCOMPARE(h.levelOf(h.size() - 1), (3 * 24 * 60 - 1) % 101);
    QCOMPARE(h.temperatureOf(h.size() - 1), 30 + ((3 * 24 * 60 - 1) % 10) / 10.0);
}

void TestAlertTracker::historyKeepsOneSampleAMinute()
{
    VitalsHistory h;
    // 120 readings at five-second steps collapse into 10 samples, one for each minute.
    for (int s = 0; s < 600; s += 5) // a reading every 5 s for 10 min
        h.add(s * 1000, 50, false, 0);
    QCOMPARE(h.size(), 10);
    // add's third argument false is kept per sample as having no temperature.
    QVERIFY(!h.hasTemperature(0));
    QCOMPARE(h.timeOf(1) - h.timeOf(0), 60 * 1000);
}

void TestAlertTracker::historyAfterTheClockWentBack()
{
    VitalsHistory h;
    h.add(10 * 60 * 1000, 50, true, 30);
    h.add(11 * 60 * 1000, 51, true, 31);
    h.add(60 * 1000, 52, true, 32); // the machine's clock was set back
    // A time before the newest sample drops every kept sample, leaving only the new one.
    QCOMPARE(h.size(), 1);
    QCOMPARE(h.levelOf(0), 52);
    // Two minutes lies after the new one minute, so the history grows again normally.
    h.add(2 * 60 * 1000, 53, true, 33);
    QCOMPARE(h.size(), 2);
}

QTEST_GUILESS_MAIN(TestAlertTracker)
#include "tst_alerttracker.moc"
