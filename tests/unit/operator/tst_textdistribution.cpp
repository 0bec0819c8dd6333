// Text distribution: how the input is cut into lines, columns, paragraphs
// and numbered messages, and which phone each piece goes to in the three
// modes (more texts than phones, fewer, blank lines, absent numbers, a
// column past the end, phones not connected), through the scripted adb.
#include "appidentity.h"
#include "bridge.h"
#include "devicelist/devicelistgroupfiltermodelbridge.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "fakeadblog.h"
#include "operator/textdistributeviewmodel.h"

#include <QSettings>
#include <QtTest>

using Mode = TextDistributeViewModel::Mode;

class TestTextDistribution : public QObject
{
    Q_OBJECT

    FakeAdbLog m_adb;

private slots:
    void initTestCase() { appidentity::apply(); }
    void init() { m_adb.clear(); }

    // Part -1 takes whole trimmed lines and drops blank ones. A part index gives one trimmed entry
    // per line, with an empty string where the line has no such part.
    void lineTexts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("part");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("whole lines trimmed, blank lines dropped") << " a \n\n   \nb\r\n\t\n"
                                                                  << "," << -1 << QStringList{"a", "b"};
        QTest::newRow("second column") << "1,x,p\n2, y \n3"
                                       << "," << 1 << QStringList{"x", "y", ""};
        QTest::newRow("column past the end") << "a,b\nc"
                                             << "," << 2 << QStringList{"", ""};
        // Cutting "a,b,c,d" by "," gives four parts, so index 3 is "d". Nothing after the third
        // part is merged into it.
        QTest::newRow("parts after the third are there for the fourth") << "a,b,c,d"
                                                                        << "," << 3 << QStringList{"d"};
        QTest::newRow("separator of several characters") << "a--b--c"
                                                         << "--" << 2 << QStringList{"c"};
        QTest::newRow("empty parts count") << "a,,c"
                                           << "," << 1 << QStringList{""};
        // An empty separator makes no cut, so the whole line is part 0 and any higher part is
        // empty.
        QTest::newRow("empty separator does not cut") << "a,b"
                                                      << "" << 0 << QStringList{"a,b"};
        QTest::newRow("empty separator has no second part") << "a,b"
                                                            << "" << 1 << QStringList{""};
        QTest::newRow("the default line feed separator") << "a,b\nc"
                                                         << "\n"
                                                         << 0 << QStringList{"a,b", "c"};
        // The separator "|" does not occur here, so the line comes back unchanged with quotes, $(
        // ), backticks and the literal backslash-n all kept; distribute later sends text as
        // Base64.
        QTest::newRow("shell syntax is text") << "it's \"q\"; $(reboot) `id` \\n"
                                              << "|" << -1 << QStringList{"it's \"q\"; $(reboot) `id` \\n"};
    }
    void lineTexts()
    {
        QFETCH(QString, input);
        QFETCH(QString, separator);
        QFETCH(int, part);
        QFETCH(QStringList, texts);
        QCOMPARE(TextDistributeViewModel::lineTexts(input, separator, part), texts);
    }

    // Gives three columns, each the "\n"-joined values of that column from every non-blank line.
    // "only" has no second or third part, so those columns end with empty entries: "a111\na112\n"
    // and "138\n\n".
    void splitPreview()
    {
        TextDistributeViewModel vm(nullptr, nullptr, nullptr);
        QCOMPARE(vm.splitPreview(QStringLiteral("100001,a111,138\n\n100002,a112\nonly"), QStringLiteral(",")),
                 QStringList({"100001\n100002\nonly", "a111\na112\n", "138\n\n"}));
        // Empty input still gives three entries, one empty string per column.
        QCOMPARE(vm.splitPreview(QString(), QStringLiteral(",")), QStringList({"", "", ""}));
    }

    // A paragraph starts at "##" at the beginning of a line and runs until the next such line.
    // Text before the first mark is dropped, and trailing blanks, carriage returns and line breaks
    // are trimmed, while leading blanks stay.
    void paragraphs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("across lines") << "##A\nB\n##C" << QStringList{"A\nB", "C"};
        QTest::newRow("text before the first is ignored") << "intro\n##A  \n\n" << QStringList{"A"};
        QTest::newRow("none") << "no marks\n#1 x" << QStringList{};
        QTest::newRow("## inside a line does not split") << "##A ##B" << QStringList{"A ##B"};
        QTest::newRow("an empty paragraph") << "##\n##B" << QStringList{"", "B"};
        QTest::newRow("carriage returns") << "##A\r\n##B\r\n" << QStringList{"A", "B"};
        QTest::newRow("leading blanks stay") << "##  A" << QStringList{"  A"};
    }
    void paragraphs()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, paragraphs);
        QCOMPARE(TextDistributeViewModel::paragraphs(input), paragraphs);
    }

    // A message starts with "#" at the beginning of a line, followed at once by digits and then a
    // blank or tab. "#x" and "# 1" therefore start nothing, and the message text is trimmed at
    // both ends, even across lines.
    void numbered_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("messages"); // "number:text"
        QTest::newRow("two messages") << "#2 x\n#9 y" << QStringList{"2:x", "9:y"};
        QTest::newRow("across lines, trimmed") << "#1  a\nmore \n#3 b\n" << QStringList{"1:a\nmore", "3:b"};
        QTest::newRow("text before the first") << "hello\n#2 z" << QStringList{"2:z"};
        QTest::newRow("no number") << "#x no\n# 1 y" << QStringList{};
        QTest::newRow("a tab after the number") << "#12\tTab" << QStringList{"12:Tab"};
        // 99999999999 does not fit in an int, so the number becomes -1. No phone has that number,
        // but the text is still kept.
        QTest::newRow("a number too long names no phone") << "#99999999999 big" << QStringList{"-1:big"};
        QTest::newRow("a mark inside a line does not split") << "#1 a #2 b" << QStringList{"1:a #2 b"};
        // Duplicate numbers are not merged; each message keeps its own entry, in input order.
        QTest::newRow("the same number twice") << "#1 a\n#1 b" << QStringList{"1:a", "1:b"};
    }
    void numbered()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, messages);
        QStringList seen;
        for (const TextDistributeViewModel::Message &m : TextDistributeViewModel::numberedMessages(input))
            seen << QStringLiteral("%1:%2").arg(m.number).arg(m.text);
        QCOMPARE(seen, messages);
    }

    // Phones by number: 1 "p1" (selected), 2 "p2" (not connected, selected),
    // 3 "p3", 5 "p5" (selected); listed out of number order.
    // outcomes: "number:serial:text:state" in sending order.
    void distribute_data()
    {
        // Scope 0 sends to all phones and scope 1 only to selected ones, as the rows below show.
        // Part is -1 for whole lines, otherwise a column index.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("outcomes");
        // Counts texts left over after every phone in scope has one.
        QTest::addColumn<int>("unsent");
        // The phones in number order are 1, 2, 3 and 5, so "e" has no phone and unsent is 1. p2 is
        // offline, so its text is recorded as "offline" but not sent.
        QTest::newRow("more lines than phones")
            << int(Mode::SingleLine) << "a\nb\nc\nd\ne" << -1 << 0
            << QStringList{"1:p1:a:pending", "2:p2:b:offline", "3:p3:c:pending", "5:p5:d:pending"} << 1;
        // The two blank lines are skipped. The selected phones are p1, p2 and p5, and the two
        // texts go to the first two of them.
        QTest::newRow("fewer lines, selected only, blank lines take no phone")
            << int(Mode::SingleLine) << "a\n\n  \n b " << -1 << 1 << QStringList{"1:p1:a:pending", "2:p2:b:offline"}
            << 0;
        QTest::newRow("selected only, in number order")
            << int(Mode::SingleLine) << "a\nb\nc\nd" << -1 << 1
            << QStringList{"1:p1:a:pending", "2:p2:b:offline", "5:p5:c:pending"} << 1;
        QTest::newRow("a column past the end sends nothing")
            << int(Mode::SingleLine) << "x,y,z\nu,v" << 2 << 0 << QStringList{"1:p1:z:pending", "2:p2::offline"} << 0;
        QTest::newRow("a column") << int(Mode::SingleLine) << "x,y\nu,v\nw" << 1 << 0
                                  << QStringList{"1:p1:y:pending", "2:p2:v:offline", "3:p3::empty"} << 0;
        QTest::newRow("paragraphs") << int(Mode::Paragraph) << "##A\nB\n##C\n##D" << -1 << 1
                                    << QStringList{"1:p1:A\nB:pending", "2:p2:C:offline", "5:p5:D:pending"} << 0;
        QTest::newRow("no paragraph") << int(Mode::Paragraph) << "A\nB" << -1 << 0 << QStringList{} << 0;
        // In numbered mode p3 receives "x" even though it is not selected and scope is 1, so the
        // numbers choose the phones. #9 matches no phone and is listed "missing" with an empty
        // serial, and outcomes follow input order.
        QTest::newRow("numbered, an absent number")
            << int(Mode::Numbered) << "#3 x\n#9 y\n#5 z" << -1 << 1
            << QStringList{"3:p3:x:pending", "9::y:missing", "5:p5:z:pending"} << 0;
        // Without a "#N" mark there are no messages, so there are no outcomes and found is 0.
        QTest::newRow("numbered, format error") << int(Mode::Numbered) << "3 x" << -1 << 0 << QStringList{} << 0;
    }
    void distribute()
    {
        QFETCH(int, mode);
        QFETCH(QString, input);
        QFETCH(int, part);
        QFETCH(int, scope);
        QFETCH(QStringList, outcomes);
        QFETCH(int, unsent);
        // Clears saved settings so nothing stored by an earlier row carries into this one.
        QSettings().clear();
        DeviceListModel devices;
        // The phones are added as 5, 2, 1, 3, so the sending order 1, 2, 3, 5 in the rows must
        // come from their numbers, not from insertion order.
        const QList<QPair<QString, int>> phones = {{"p5", 5}, {"p2", 2}, {"p1", 1}, {"p3", 3}};
        for (const auto &p : phones) {
            QmlDevice *d = devices.addDevice(p.first);
            d->setNumber(p.second);
            d->setDeviceState(p.first == QLatin1String("p2") ? QmlDevice::Offline : QmlDevice::Connected);
            // Every phone except p3 is selected.
            d->setSelect(p.first != QLatin1String("p3"));
        }
        DeviceListGroupFilterModelBridge ordered(&devices);
        // The controllers broadcast through the backend's command service.
        TextDistributeViewModel vm(&devices, &ordered, backend::adbCommandBridge());
        const QVariantMap r = vm.distribute(mode, input, QStringLiteral(","), part, scope, true);

        QStringList seen;
        int pending = 0;
        // Right after distribute, an outcome still "pending" is one that was handed to adb, so the
        // count of these must equal the "sent" result.
        for (const QVariant &v : vm.outcomes()) {
            const QVariantMap o = v.toMap();
            seen << QStringLiteral("%1:%2:%3:%4")
                        .arg(o.value("number").toInt())
                        .arg(o.value("serial").toString(), o.value("text").toString(), o.value("state").toString());
            pending += o.value("state") == QLatin1String("pending") ? 1 : 0;
        }
        QCOMPARE(seen, outcomes);
        QCOMPARE(r.value("unsent").toInt(), unsent);
        QCOMPARE(r.value("sent").toInt(), pending);
        // found is zero exactly when the mode produced no pieces at all.
        QCOMPARE(r.value("found").toInt() == 0, outcomes.isEmpty());

        // Each answer settles its phone's outcome; every text went as Base64 to its own phone only.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.outcomes().isEmpty() || outcomes.isEmpty(), 1000);
        // True once no outcome is still pending. An empty outcome list counts as settled, so rows
        // with nothing to send do not time out.
        auto settled = [&] {
            for (const QVariant &v : vm.outcomes()) {
                if (v.toMap().value("state") == QLatin1String("pending"))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 10000);
        QStringList expectedCalls;
        for (const QVariant &v : vm.outcomes()) {
            const QVariantMap o = v.toMap();
            if (o.value("state") == QLatin1String("sent"))
                expectedCalls << QStringLiteral("-s %1 shell am broadcast -a ZARODURU_INPUT_B64 --es msg %2")
                                     .arg(o.value("serial").toString(),
                                          QString::fromLatin1(o.value("text").toString().toUtf8().toBase64()));
        }
        QCOMPARE(expectedCalls.size(), pending);
        // deviceCalls leaves out the scanner's own listings, so this compares exactly the
        // broadcasts, and in outcome order.
        QCOMPARE(m_adb.deviceCalls(), expectedCalls);
    }
};

// QTEST_MAIN creates the application object Qt Test picks for the linked modules, while the shell
// test uses a plain QCoreApplication.
QTEST_MAIN(TestTextDistribution)

#include "tst_textdistribution.moc"
