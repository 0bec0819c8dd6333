// The debug log as a user reads it: level words, the line format, truncation,
// the verbose switch, flush pacing and whole lines from concurrent threads.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class LogProbe
{
public:
    LogProbe(const QString &logPath, const QString &verbose)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("VAREL_VERBOSE_LOG"));
        if (!verbose.isNull())
            env.insert(QStringLiteral("VAREL_VERBOSE_LOG"), verbose);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(LOGPROBE_PATH), {logPath});
    }
    ~LogProbe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            m_process.waitForFinished(5000);
        }
    }
    bool send(const QString &command)
    {
        m_process.write(command.toUtf8() + '\n');
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "ok";
    }
    bool quit()
    {
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(5000))
            return false;
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

class TestLogging : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString logPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static QStringList readLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void lineFormat()
    {
        const QString path = logPath("format.log");
        LogProbe probe(path, QString());
        // The %1 and %2 are sent as literal text, so the check below proves the logger never
        // treats a message as a format string.
        QVERIFY(probe.send(QStringLiteral("info hello %1 %2 world")));
        QVERIFY(probe.send(QStringLiteral("warn careful")));
        QVERIFY(probe.quit());
        const QStringList lines = readLines(path);
        // Only two lines are expected, so the helper's own start and stop must write nothing to
        // the file.
        QCOMPARE(lines.size(), 2);
        // Placeholders inside a message stay unexpanded; file and line come from the context.
        const QRegularExpression info(
            QStringLiteral(R"(^\[\d\d:\d\d:\d\d\.\d\d\d\]\[INFO\] hello %1 %2 world \(.*logprobe\.cpp:\d+\)$)"));
        QVERIFY2(info.match(lines.at(0)).hasMatch(), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).contains(QLatin1String("][WARN] careful (")), qPrintable(lines.at(1)));
    }

    // Rows sit on both sides of the 4096-character limit: 4096 characters stay whole, while 4097
    // and 5000 are both cut to 4096 x characters followed by the "...[truncated]" marker.
    void truncation_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("keptX");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("short") << 100 << 100 << false;
        QTest::newRow("exactly 4096") << 4096 << 4096 << false;
        QTest::newRow("4097") << 4097 << 4096 << true;
        QTest::newRow("5000") << 5000 << 4096 << true;
    }
    void truncation()
    {
        QFETCH(int, length);
        QFETCH(int, keptX);
        QFETCH(bool, truncated);
        const QString path = logPath("trunc.log");
        LogProbe probe(path, QString());
        QVERIFY(probe.send(QStringLiteral("long %1").arg(length)));
        QVERIFY(probe.quit());
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 1);
        const QString expected = QString(keptX, QLatin1Char('x')) + (truncated ? QStringLiteral("...[truncated]") : QString());
        // For example, length 5000 expects "[INFO] ", then 4096 x characters, then
        // "...[truncated]", then " (". The space and bracket on each side show nothing else was
        // added to the message.
        QVERIFY(lines.at(0).contains(QLatin1String("[INFO] ") + expected + QLatin1String(" (")));
    }

    // Only the variable's content decides: unset and empty both hide debug lines, while any
    // non-empty value, even "no", shows them.
    void verboseSwitch_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("debugShown");
        QTest::newRow("unset") << QString() << false;
        QTest::newRow("empty") << QStringLiteral("") << false;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("any word") << QStringLiteral("no") << true;
    }
    void verboseSwitch()
    {
        QFETCH(QString, value);
        QFETCH(bool, debugShown);
        const QString path = logPath("verbose.log");
        // A null value leaves the variable out of the child's environment, but the empty-string
        // row sets it to an empty value, so the two rows really differ.
        LogProbe probe(path, value);
        QVERIFY(probe.send(QStringLiteral("debug 3")));
        QVERIFY(probe.send(QStringLiteral("info done")));
        QVERIFY(probe.quit());
        const QStringList lines = readLines(path);
        QCOMPARE(lines.filter(QStringLiteral("][DEBUG] ")).size(), debugShown ? 3 : 0);
        // The info line must appear in every row, so a row with zero debug lines cannot pass just
        // because the file stayed empty.
        QCOMPARE(lines.filter(QStringLiteral("][INFO] done")).size(), 1);
    }

    // Debug lines reach the file only every 32nd line; other levels at once.
    void flushPacing()
    {
        const QString path = logPath("flush.log");
        LogProbe probe(path, QStringLiteral("1"));
        QVERIFY(probe.send(QStringLiteral("debug 31")));
        QCOMPARE(readLines(path).size(), 0);
        QVERIFY(probe.send(QStringLiteral("debug 1")));
        // The 32nd debug line writes out the whole buffered batch at once: 31 + 1 = 32 lines.
        QCOMPARE(readLines(path).size(), 32);
        QVERIFY(probe.send(QStringLiteral("debug 5")));
        QCOMPARE(readLines(path).size(), 32);
        QVERIFY(probe.send(QStringLiteral("warn now")));
        // The warning writes out the 5 pending debug lines together with itself: 32 + 5 + 1 = 38.
        QCOMPARE(readLines(path).size(), 38);
        QVERIFY(probe.quit());
    }

    void threadsNeverInterleave()
    {
        const QString path = logPath("threads.log");
        LogProbe probe(path, QString());
        // Eight threads write 400 lines each, 3200 lines in all, which must all arrive.
        QVERIFY(probe.send(QStringLiteral("threads 8 400")));
        QVERIFY(probe.quit());
        const QStringList lines = readLines(path);
        QCOMPARE(lines.size(), 8 * 400);
        const QRegularExpression whole(
            QStringLiteral(R"(^\[[\d:.]+\]\[WARN\] T(\d) \d+ ([a-h])\2{299} \(.*:\d+\)$)"));
        for (const QString &line : lines) {
            const auto m = whole.match(line);
            QVERIFY2(m.hasMatch(), qPrintable(line.left(120)));
            // The letter's offset from 'a' must equal the thread number, so thread 3 writes 'd'. A
            // line with one thread's prefix and another thread's payload would fail here.
            QCOMPARE(m.captured(2).at(0).unicode() - 'a', m.captured(1).toInt());
        }
    }

    // The log's parent directory does not exist, so opening it fails and the helper exits with
    // code 2 before it reads standard input. That is why no command is sent.
    void unopenableLogKeepsDefaultOutput()
    {
        QProcess process;
        process.start(QStringLiteral(LOGPROBE_PATH), {m_dir.filePath(QStringLiteral("missing/dir/x.log"))});
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
