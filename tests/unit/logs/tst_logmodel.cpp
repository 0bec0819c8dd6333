// The threadtime parser over the forms a phone writes (and the ones it
// should not, kept as plain text), and the live log's model: the ring bound
// holds with the newest lines kept, rows come a batch at a time, filters
// (level, tag, text, regular expression) choose rows, an invalid expression
// is reported and hides nothing, and pause keeps lines for the resume.
#include "logs/logline.h"
#include "logs/logviewmodel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using logs::LogLine;
using logs::LogLines;
using logs::LogViewModel;

namespace {

// Builds count threadtime lines numbered from `from`: the level cycles V D I W E F by i % 6, the
// milliseconds are i % 1000 padded to three digits, and the message ends in "load i", so order and
// level can be traced back from the text.
LogLines lines(int from, int count, const QString &tag = QStringLiteral("SimLoad"))
{
    static const char levels[] = "VDIWEF";
    LogLines out;
    for (int i = from; i < from + count; ++i)
        out << logs::parseThreadtime(QStringLiteral("12-17 20:31:23.%1  4242  4250 %2 %3: load %4")
                                         .arg(i % 1000, 3, 10, QLatin1Char('0'))
                                         .arg(QLatin1Char(levels[i % 6]))
                                         .arg(tag)
                                         .arg(i));
    return out;
}

int loadNumber(const QString &text)
{
    // The last "load " is searched for, so earlier text cannot be mistaken for the number; the +5
    // skips "load " itself, and the result is -1 when it is absent.
    const int at = text.lastIndexOf(QLatin1String("load "));
    return at < 0 ? -1 : text.mid(at + 5).toInt();
}

} // namespace

class TestLogModel : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("line");
        // Level is a char column; 0 marks a line kept as plain text.
        QTest::addColumn<char>("level");
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("tid");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("message");

        // The spaces padding the tag before the colon are trimmed off the tag.
        QTest::newRow("padded tag") << "12-17 20:31:23.456  1021  1043 I ActivityManager: Start proc 1234" << 'I'
                                    << 1021 << 1043 << "12-17 20:31:23.456"
                                    << "ActivityManager"
                                    << "Start proc 1234";
        QTest::newRow("short tag padded")
            << "01-02 03:04:05.006   123   456 W Vold    : low space" << 'W' << 123 << 456 << "01-02 03:04:05.006"
            << "Vold"
            << "low space";
        // The split happens at the first colon after the tag, so colons later in the message stay
        // in the message.
        QTest::newRow("colons in message") << "12-17 20:31:23.456  1000  1000 E AndroidRuntime: at a.b(C.java:12): x"
                                           << 'E' << 1000 << 1000 << "12-17 20:31:23.456"
                                           << "AndroidRuntime"
                                           << "at a.b(C.java:12): x";
        // A tag ending the line with or without a trailing space gives an empty message in both
        // cases.
        QTest::newRow("empty message") << "12-17 20:31:23.456  1000  1000 D Tag:" << 'D' << 1000 << 1000
                                       << "12-17 20:31:23.456"
                                       << "Tag"
                                       << "";
        QTest::newRow("empty message, space kept")
            << "12-17 20:31:23.456  1000  1000 D Tag: " << 'D' << 1000 << 1000 << "12-17 20:31:23.456"
            << "Tag"
            << "";
        // Level A (assert) is stored as F.
        QTest::newRow("assert reads as fatal")
            << "12-17 20:31:23.456     1     1 A libc    : abort" << 'F' << 1 << 1 << "12-17 20:31:23.456"
            << "libc"
            << "abort";
        // A leading four-digit year is accepted and kept as part of the time.
        QTest::newRow("with year") << "2026-12-17 20:31:23.456  7  8 V Y: m" << 'V' << 7 << 8
                                   << "2026-12-17 20:31:23.456"
                                   << "Y"
                                   << "m";
        QTest::newRow("chinese") << QString::fromUtf8("12-17 20:31:23.456  10  11 I 微信: 收到消息") << 'I' << 10 << 11
                                 << "12-17 20:31:23.456" << QString::fromUtf8("微信") << QString::fromUtf8("收到消息");
        // A tag may contain spaces; only the colon ends it.
        QTest::newRow("tag with a space")
            << "12-17 20:31:23.456  10  11 I My Tag: hi" << 'I' << 10 << 11 << "12-17 20:31:23.456"
            << "My Tag"
            << "hi";

        // Kept whole, as plain text without a level.
        const char none = 0;
        // Each of these must fail to parse as threadtime: a separator line, an empty line, a
        // wrapped stack line, an unknown level letter, no milliseconds, the brief form, no colon
        // after the tag, a pid that is not a number, a two-letter level, and a one-digit month.
        for (const char *text :
             {"--------- beginning of main", "", "    at com.example.Foo.bar(Foo.java:42)",
              "12-17 20:31:23.456  1000  1000 X Tag: unknown level",
              "12-17 20:31:23  1000  1000 I Tag: no milliseconds", "12-17 20:31:23.456 I/Tag( 1000): brief form",
              "12-17 20:31:23.456  1000  1000 I Tag", "12-17 20:31:23.456  abc  1000 I Tag: pid not a number",
              "12-17 20:31:23.456  1000  1000 IW Tag: level too long", "1-17 20:31:23.456  1 1 I T: m"})
            QTest::newRow(*text ? text : "empty line") << QString::fromUtf8(text) << none << 0 << 0 << ""
                                                       << "" << QString::fromUtf8(text);
    }
    void parse()
    {
        QFETCH(QString, line);
        const LogLine l = logs::parseThreadtime(line);
        // The raw text is always kept whole, whether or not the line parsed.
        QCOMPARE(l.text, line);
        QTEST(l.level, "level");
        QTEST(l.pid, "pid");
        QTEST(l.tid, "tid");
        QTEST(l.time(), "time");
        QTEST(l.tag(), "tag");
        QTEST(l.message(), "message");
    }

    // The newest lines stay, in order; the count of rows never passes the bound.
    void ringKeepsNewest()
    {
        LogViewModel model;
        // Traced: 7 batches of 400 give 2800 received; a bound of 1000 keeps loads 1800 to 2799
        // and drops 1800.
        model.setCapacity(1000);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        for (int batch = 0; batch < 7; ++batch)
            model.append(lines(batch * 400, 400));
        QCOMPARE(model.keptCount(), 1000);
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.receivedCount(), 2800);
        QCOMPARE(model.droppedCount(), 1800);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(loadNumber(model.lineAt(row)), 1800 + row);
        // One insertion a batch, never one a line.
        QCOMPARE(inserted.count(), 7);
        // Trimming the oldest rows may remove once per batch at most, never once per line.
        QVERIFY(removed.count() <= 7);

        // A batch larger than the whole ring shows only what the ring keeps.
        QSignalSpy insertedBig(&model, &QAbstractItemModel::rowsInserted);
        // Loads 5000 to 7499 exceed the bound, so only 6500 to 7499 are kept, inserted once;
        // rowsInserted carries parent, first and last, hence last - first + 1 = 1000.
        model.append(lines(5000, 2500));
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(loadNumber(model.lineAt(0)), 6500);
        QCOMPARE(insertedBig.count(), 1);
        QCOMPARE(insertedBig.first().at(2).toInt() - insertedBig.first().at(1).toInt() + 1, 1000);

        // A smaller bound takes effect at once.
        model.setCapacity(1200);
        // Raising the bound and lowering it again neither restores dropped lines nor keeps more
        // than the new bound.
        model.setCapacity(1000);
        QCOMPARE(model.keptCount(), 1000);
    }

    void filters_data()
    {
        QTest::addColumn<int>("minLevel");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("error");

        // 60 lines: 10 of each level; half tagged SimLoad, half Other; plus 2 plain lines.
        QTest::newRow("none") << 0 << ""
                              << "" << false << 62 << false;
        QTest::newRow("warning and up, plain lines stay") << 3 << ""
                                                          << "" << false << 32 << false;
        QTest::newRow("fatal") << 5 << ""
                               << "" << false << 12 << false;
        QTest::newRow("tag, any case, part of it") << 0 << "simlo"
                                                   << "" << false << 30 << false;
        QTest::newRow("tag and level") << 4 << "Other"
                                       << "" << false << 10 << false;
        // Plain text is matched without regard to case: "LOAD 1" matches loads 1 and 10 to 19,
        // which is 11 rows; the dot in "load 1." is literal and matches none.
        QTest::newRow("plain text") << 0 << ""
                                    << "LOAD 1" << false << 11 << false;
        QTest::newRow("plain text is no expression") << 0 << ""
                                                     << "load 1." << false << 0 << false;
        // The expression matches loads 10 to 29, 20 rows; the next one runs over the whole raw
        // line and picks the SimLoad E lines, loads 4, 10, 16, 22 and 28.
        QTest::newRow("expression") << 0 << ""
                                    << "load (1|2)\\d$" << true << 20 << false;
        QTest::newRow("expression over the whole line") << 0 << ""
                                                        << "^12-17 .* E SimLoad" << true << 5 << false;
        QTest::newRow("plain text matches plain lines") << 0 << ""
                                                        << "beginning" << false << 1 << false;
        // An invalid expression sets filterError and leaves all 62 rows visible.
        QTest::newRow("invalid expression hides nothing") << 0 << ""
                                                          << "load (" << true << 62 << true;
    }
    void filters()
    {
        LogViewModel model;
        model.append({logs::parseThreadtime(QStringLiteral("--------- beginning of main"))});
        model.append(lines(0, 30));
        model.append(lines(30, 30, QStringLiteral("Other")));
        model.append({logs::parseThreadtime(QStringLiteral("    at wrapped.line(Foo.java:1)"))});
        QFETCH(int, minLevel);
        QFETCH(QString, tag);
        QFETCH(QString, text);
        QFETCH(bool, regex);
        model.setRegex(regex);
        model.setMinLevel(minLevel);
        model.setTagFilter(tag);
        model.setTextFilter(text);
        QTEST(model.rowCount(), "rows");
        QTEST(!model.filterError().isEmpty(), "error");
        // New lines are filtered as they come.
        const int before = model.rowCount();
        model.append(lines(60, 6));
        model.setMinLevel(minLevel); // unchanged: nothing rebuilt
        LogViewModel fresh;
        fresh.setRegex(regex);
        fresh.setMinLevel(minLevel);
        fresh.setTagFilter(tag);
        fresh.setTextFilter(text);
        fresh.append(lines(60, 6));
        // A second model built with the same filters and fed only the new lines must show as many
        // rows as the first model added, so filtering on arrival agrees with filtering from
        // scratch.
        QCOMPARE(model.rowCount() - before, fresh.rowCount());
    }

    // Paused, the rows stay as they are and the lines are kept; the resume shows them.
    void pauseKeepsLines()
    {
        LogViewModel model;
        model.append(lines(0, 10));
        model.setPaused(true);
        model.append(lines(10, 20));
        // While paused, the rows stay at 10 even though all 30 lines are kept.
        QCOMPARE(model.rowCount(), 10);
        QCOMPARE(model.keptCount(), 30);
        // A filter changed while paused applies to what is shown, not to what came since.
        model.setMinLevel(1);
        // Of loads 0 to 9, the verbose ones are 0 and 6, which leaves 8 rows.
        QCOMPARE(model.rowCount(), 8);
        model.setPaused(false);
        // On resume all 30 kept lines are filtered: 30 minus the 5 verbose ones (0, 6, 12, 18, 24)
        // gives 25, the last being load 29.
        QCOMPARE(model.rowCount(), 25);
        QCOMPARE(loadNumber(model.lineAt(24)), 29);
        // clear empties both the shown rows and the kept lines, while the level filter stays set.
        model.clear();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.keptCount(), 0);
        model.append(lines(30, 2));
        QCOMPARE(loadNumber(model.lineAt(0)), 31); // 30 is verbose, below the filter
    }

    // What is shown is what is saved, one a line; a folder that cannot be written says so.
    void saveWritesShownRows()
    {
        QTemporaryDir dir;
        LogViewModel model;
        model.append(lines(0, 12));
        model.setTagFilter(QStringLiteral("SimLoad"));
        // Tag SimLoad with a minimum of 4 leaves loads 4, 5, 10 and 11, four rows.
        model.setMinLevel(4);
        QSignalSpy saved(&model, &LogViewModel::saved);
        const QString path = dir.filePath(QStringLiteral("sub/out.txt"));
        // The target is given as a file URL in a folder that does not exist yet; the save is
        // expected to succeed, and saved carries the result and the local path.
        model.save(QUrl::fromLocalFile(path).toString());
        // QTRY_COMPARE waits for the signal, so saved may be emitted after save returns.
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(saved.first().at(0).toBool(), true);
        QCOMPARE(saved.first().at(1).toString(), path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds the shown rows joined by newlines, plus a final newline.
        QCOMPARE(QString::fromUtf8(f.readAll()), model.shownTexts().join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QCOMPARE(model.shownTexts().size(), 4);

        // A plain file named "file" stands where a folder is needed, so writing "file/out.txt"
        // must fail; the message starts with that path and ": ".
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        model.save(dir.filePath(QStringLiteral("file/out.txt")));
        QTRY_COMPARE(saved.count(), 2);
        QCOMPARE(saved.last().at(0).toBool(), false);
        QVERIFY(saved.last().at(1).toString().startsWith(dir.filePath(QStringLiteral("file/out.txt")) + ": "));
    }
};

QTEST_GUILESS_MAIN(TestLogModel)
#include "tst_logmodel.moc"
