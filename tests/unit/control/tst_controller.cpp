// The controller's queue and convenience operations on the wire, and device
// messages read from a real socket: partial messages, clipboard, app answers,
// and an unsupported message closing the connection.
#include "control/controller.h"
#include "control/controlmsg.h"
#include "control/devicemsg.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <cstring>

using namespace qsc;

// Lets a QTest data column carry a callable that performs one Controller operation.
Q_DECLARE_METATYPE(std::function<void(Controller *)>)

// A loopback connection: the phone's end and the console's.
struct Loopback
{
    QTcpServer server;
    QTcpSocket phoneSide;
    QTcpSocket *consoleSide = nullptr;
    // Listens on a free localhost port, connects the phone side to it and takes the accepted
    // socket as the console side. Returns false if listening fails, if no connection is accepted
    // within 5 s, or if no socket can be taken.
    bool open()
    {
        if (!server.listen(QHostAddress::LocalHost))
            return false;
        phoneSide.connectToHost(QHostAddress::LocalHost, server.serverPort());
        if (!server.waitForNewConnection(5000))
            return false;
        consoleSide = server.nextPendingConnection();
        return consoleSide != nullptr;
    }
};

// makeController routes every outgoing control message into m_sent instead of a socket, so tests
// read the exact bytes written.
class TestController : public QObject
{
    Q_OBJECT

    QList<QByteArray> m_sent;
    qint64 m_shortBy = 0;
    // Resets the record and the short-write amount for each test. The writer lambda returns the
    // byte count it claims to have written, b.size() minus m_shortBy, which is how a short write
    // is simulated.
    Controller *makeController()
    {
        m_sent.clear();
        m_shortBy = 0;
        return new Controller(
            [this](const QByteArray &b) {
                m_sent << b;
                return qint64(b.size()) - m_shortBy;
            },
            QString(), this);
    }

private slots:
    void writeNowKeepsEveryMessageInOrder()
    {
        // More than the kernel takes at once while the phone does not read:
        // the first messages go straight out, the rest queue in Qt, and none
        // may overtake another or go missing.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket console;
        console.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(console.waitForConnected(5000));
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *phone = server.nextPendingConnection();
        // A 4096-byte send buffer makes the kernel fill quickly, so later writes must wait in
        // QTcpSocket's own buffer.
        console.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
        // 40000 messages of 32 bytes make 1 280 000 bytes in all, far more than that buffer holds.
        const int count = 40000;
        int directWrites = 0;
        for (int i = 0; i < count; ++i) {
            // Each message starts with its index in native byte order, read back below to check
            // order; the other bytes hold char(i).
            QByteArray message(32, char(i));
            std::memcpy(message.data(), &i, sizeof(i));
            // A write counts as direct only if nothing was queued before it and nothing is left
            // after it, meaning the kernel took it at once.
            const bool queuedBefore = console.bytesToWrite() > 0;
            // writeNow must report the whole 32 bytes, whether the message went to the kernel or
            // into Qt's queue.
            QCOMPARE(Controller::writeNow(&console, message), qint64(32));
            if (!queuedBefore && console.bytesToWrite() == 0)
                ++directWrites;
        }
        // Both paths must have been taken; otherwise the test would not show that queued and
        // direct writes keep their order relative to each other.
        QVERIFY2(console.bytesToWrite() > 0, "the kernel took everything: the test never queued");
        QVERIFY(directWrites > 0);
        QByteArray received;
        // Each retry appends what has arrived, since readAll empties the socket. The loop ends
        // once all 1 280 000 bytes are in.
        QTRY_VERIFY_WITH_TIMEOUT((received += phone->readAll()).size() >= count * 32, 20000);
        QCOMPARE(received.size(), count * 32);
        // Message i must sit at offset i * 32; for example, message 2 starts at byte 64.
        for (int i = 0; i < count; ++i) {
            int n = -1;
            std::memcpy(&n, received.constData() + i * 32, sizeof(n));
            if (n != i)
                QFAIL(qPrintable(QStringLiteral("message %1 arrived as %2").arg(i).arg(n)));
        }
    }

    void postedMessagesWaitForTheEventLoop()
    {
        QScopedPointer<Controller> c(makeController());
        // postGoBack only posts an event; nothing reaches the writer until the controller's posted
        // events are delivered.
        c->postGoBack();
        QCOMPARE(m_sent.size(), 0);
        QCoreApplication::sendPostedEvents(c.data());
        // Back is a press then a release of keycode 4: type 00, action 00 or 01, keycode 00000004,
        // then zero repeat and zero meta state.
        QCOMPARE(m_sent, (QList<QByteArray>{QByteArray::fromHex("0000000000040000000000000000"),
                                            QByteArray::fromHex("0001000000040000000000000000")}));
    }

    void convenienceOperations_data()
    {
        QTest::addColumn<std::function<void(Controller *)>>("op");
        QTest::addColumn<QStringList>("hex");
        using Op = std::function<void(Controller *)>;
        // Builds the expected press and release for a keycode written as eight hex digits, for
        // example 82 as 00000052, followed by zero repeat and zero meta.
        auto click = [](int code) {
            const QString k = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0'));
            return QStringList{QStringLiteral("0000") + k + QStringLiteral("0000000000000000"),
                               QStringLiteral("0001") + k + QStringLiteral("0000000000000000")};
        };
        QTest::newRow("home") << Op([](Controller *c) { c->postGoHome(); }) << click(3);
        QTest::newRow("menu") << Op([](Controller *c) { c->postGoMenu(); }) << click(82);
        QTest::newRow("app switch") << Op([](Controller *c) { c->postAppSwitch(); }) << click(187);
        QTest::newRow("power") << Op([](Controller *c) { c->postPower(); }) << click(26);
        QTest::newRow("volume up") << Op([](Controller *c) { c->postVolumeUp(); }) << click(24);
        QTest::newRow("volume down") << Op([](Controller *c) { c->postVolumeDown(); }) << click(25);
        QTest::newRow("copy") << Op([](Controller *c) { c->copy(); }) << click(278);
        QTest::newRow("cut") << Op([](Controller *c) { c->cut(); }) << click(277);
        // A single-byte message that holds only its type.
        QTest::newRow("panel") << Op([](Controller *c) { c->expandNotificationPanel(); }) << QStringList{"05"};
        QTest::newRow("display on") << Op([](Controller *c) { c->setDisplayPower(true); }) << QStringList{"0a01"};
        // Type 0x10, a one-byte length 2, then the UTF-8 bytes of "ab".
        QTest::newRow("start app") << Op([](Controller *c) { c->startApp(QStringLiteral("ab")); }) << QStringList{"10026162"};
        // Empty names and paths send nothing at all, so these rows expect no message.
        QTest::newRow("start app, empty name") << Op([](Controller *c) { c->startApp(QString()); }) << QStringList();
        QTest::newRow("scan, empty path") << Op([](Controller *c) { c->scanFile(QString()); }) << QStringList();
        QTest::newRow("icon, empty package") << Op([](Controller *c) { c->requestAppIcon(1, QString()); }) << QStringList();
        // Text uses a four-byte length: type 01, 00000002, then "hi".
        QTest::newRow("text") << Op([](Controller *c) { c->postTextInput(QStringLiteral("hi")); }) << QStringList{"01000000026869"};
        // Type 0x17 followed by the four-byte request id 2.
        QTest::newRow("app list") << Op([](Controller *c) { c->requestAppList(2); }) << QStringList{"1700000002"};
    }
    void convenienceOperations()
    {
        QFETCH(std::function<void(Controller *)>, op);
        QFETCH(QStringList, hex);
        QScopedPointer<Controller> c(makeController());
        op(c.data());
        // Delivers the posted events so that queued messages are written before the comparison.
        QCoreApplication::sendPostedEvents(c.data());
        QStringList got;
        for (const QByteArray &b : m_sent)
            got << QString::fromLatin1(b.toHex());
        QCOMPARE(got, hex);
    }

    void immediatePathKeepsOrder()
    {
        QScopedPointer<Controller> c(makeController());
        c->postGoHome(); // queued, not yet written
        auto *touch = new ControlMsg(ControlMsg::CMT_SET_DISPLAY_POWER);
        touch->setDisplayPowerData(false);
        // postControlMsgNow writes at once, but it must first flush the home press and release
        // already queued, so the display-power message comes third.
        c->postControlMsgNow(touch);
        // The immediate flush writes everything already posted, in order.
        QCOMPARE(m_sent.size(), 3);
        QCOMPARE(m_sent.at(2).toHex(), QByteArray("0a00"));
    }

    void immediatePathWithNothingQueued()
    {
        // Written before the call returns, without the event loop; a message
        // caused while writing goes after it, and one posted later still waits.
        Controller *raw = nullptr;
        // The writer re-enters postControlMsgNow during the first write; sentWhenNestedReturned
        // records how many writes had happened when that nested call came back.
        bool nested = false;
        int sentWhenNestedReturned = -1;
        QList<QByteArray> sent;
        QScopedPointer<Controller> c(new Controller(
            [&](const QByteArray &b) {
                sent << b;
                if (!nested) {
                    nested = true;
                    auto *again = new ControlMsg(ControlMsg::CMT_SET_DISPLAY_POWER);
                    again->setDisplayPowerData(true);
                    // Called from inside the writer, this message must wait for the write in
                    // progress to finish instead of being written recursively.
                    raw->postControlMsgNow(again);
                    sentWhenNestedReturned = sent.size();
                }
                return qint64(b.size());
            },
            QString(), this));
        // raw is set before the first write, because the writer uses it.
        raw = c.data();
        auto *touch = new ControlMsg(ControlMsg::CMT_SET_DISPLAY_POWER);
        touch->setDisplayPowerData(false);
        c->postControlMsgNow(touch);
        QCOMPARE(sentWhenNestedReturned, 1); // not written inside the first write
        QCOMPARE(sent, (QList<QByteArray>{QByteArray::fromHex("0a00"), QByteArray::fromHex("0a01")}));
        // postGoBack goes through the event queue even right after an immediate write. The count
        // stays at 2 until the posted events run, then rises to 4 with the press and release.
        c->postGoBack();
        QCOMPARE(sent.size(), 2);
        QCoreApplication::sendPostedEvents(c.data());
        QCOMPARE(sent.size(), 4);
        auto *last = new ControlMsg(ControlMsg::CMT_EXPAND_NOTIFICATION_PANEL);
        c->postControlMsgNow(last); // the queue is empty again: straight out
        QCOMPARE(sent.size(), 5);
        QCOMPARE(sent.last().toHex(), QByteArray("05"));
    }

    void shortWriteIsReportedAndDropped()
    {
        QScopedPointer<Controller> c(makeController());
        // The writer now reports one byte fewer than it was given: 1 of the 2 bytes of the
        // display-power message.
        m_shortBy = 1;
        QTest::ignoreMessage(QtWarningMsg, "[AppProto] send control failed: sent 1 expected 2");
        c->setDisplayPower(true);
        QCoreApplication::sendPostedEvents(c.data());
        // The short message is written once and dropped, not retried.
        QCOMPARE(m_sent.size(), 1);
        m_shortBy = 0;
        c->setDisplayPower(false); // later messages are still attempted
        QCoreApplication::sendPostedEvents(c.data());
        QCOMPARE(m_sent.size(), 2);
        // sendControl returns false for an empty buffer.
        QVERIFY(!c->sendControl(QByteArray()));
    }

    void deviceMessagesFromSocket()
    {
        Loopback link;
        QVERIFY(link.open());
        QTcpSocket &phoneSide = link.phoneSide;
        QTcpSocket *consoleSide = link.consoleSide;

        QScopedPointer<Controller> c(makeController());
        QSignalSpy items(c.data(), &Controller::appListItem);
        QSignalSpy finished(c.data(), &Controller::appListFinished);
        QSignalSpy icons(c.data(), &Controller::appIcon);
        // The console side is fed to the controller on each readyRead, as a running connection
        // would be.
        connect(consoleSide, &QTcpSocket::readyRead, c.data(), [&] { c->readDeviceMessages(consoleSide); });

        // The item is type 03, request id 7, length 3, then "a|b": 12 bytes. The finished message
        // is type 04, id 7, count 1 and error code 0: 13 bytes.
        const QByteArray item = QByteArray::fromHex("03" "00000007" "00000003") + "a|b";
        const QByteArray done = QByteArray::fromHex("04" "00000007" "00000001" "00000000");
        // One and a half messages: the first is delivered, the rest waits.
        phoneSide.write(item + done.left(6));
        QVERIFY(items.wait(5000));
        QCOMPARE(items.first().at(0).toUInt(), 7u);
        QCOMPARE(items.first().at(1).toByteArray(), QByteArray("a|b"));
        QCOMPARE(finished.size(), 0);
        // The six unfinished bytes stay in the socket instead of being consumed, so the next read
        // sees the message whole.
        QCOMPARE(consoleSide->bytesAvailable(), 6);
        // The rest of the finished message is followed by an icon: type 05, id 8, name length 1,
        // "p", image length 1, then "I".
        phoneSide.write(done.mid(6) + QByteArray::fromHex("05" "00000008" "00000001") + "p" + QByteArray::fromHex("00000001") + "I");
        QVERIFY(icons.wait(5000));
        QCOMPARE(finished.size(), 1);
        // The second signal argument is the count field, 1.
        QCOMPARE(finished.first().at(1).toInt(), 1);
        QCOMPARE(icons.first().at(1).toString(), QStringLiteral("p"));

        // An unsupported message closes the control connection.
        QSignalSpy closed(consoleSide, &QTcpSocket::disconnected);
        QTest::ignoreMessage(QtWarningMsg, "Unsupported device msg type: 6");
        QTest::ignoreMessage(QtCriticalMsg, "Unsupported device message; closing control socket");
        // Type 6 is unsupported. The valid item after it in the same write must not be delivered,
        // so items stays at 1.
        phoneSide.write(QByteArray::fromHex("06") + item);
        QVERIFY(closed.wait(5000));
        QCOMPARE(items.size(), 1);
    }

    // Hundreds of answers in one burst, some larger than the parse window and
    // some split across it: each is delivered once, in order, whole.
    void burstOfDeviceMessages()
    {
        Loopback link;
        QVERIFY(link.open());
        QTcpSocket &phoneSide = link.phoneSide;
        QTcpSocket *consoleSide = link.consoleSide;
        QScopedPointer<Controller> c(makeController());
        QList<QByteArray> items;
        QList<QByteArray> icons;
        connect(c.data(), &Controller::appListItem, this, [&](quint32, const QByteArray &p) { items << p; });
        connect(c.data(), &Controller::appIcon, this,
                [&](quint32, const QString &, const QByteArray &png) { icons << png; });
        connect(consoleSide, &QTcpSocket::readyRead, c.data(), [&] { c->readDeviceMessages(consoleSide); });

        QByteArray burst;
        QList<QByteArray> sentItems;
        QList<QByteArray> sentIcons;
        for (int i = 0; i < 600; ++i) {
            // Payloads run from 2 bytes ("0|") up to 303, so messages end at many different
            // offsets.
            const QByteArray payload = QByteArray::number(i) + '|' + QByteArray(i % 300, char('a' + i % 26));
            sentItems << payload;
            // Nine-byte header: type 3, then request id 1 and the payload length, both big-endian.
            QByteArray m(9, '\0');
            m[0] = 3;
            qToBigEndian<quint32>(1, m.data() + 1);
            qToBigEndian<quint32>(quint32(payload.size()), m.data() + 5);
            burst += m + payload;
            // Six icons follow items 50, 150, ..., 550, each with an image of 20000 + i bytes.
            if (i % 100 == 50) {
                const QByteArray png(20000 + i, char(i));
                sentIcons << png;
                QByteArray icon(9, '\0');
                icon[0] = 5;
                qToBigEndian<quint32>(1, icon.data() + 1);
                qToBigEndian<quint32>(1, icon.data() + 5);
                icon += 'p';
                QByteArray size(4, '\0');
                qToBigEndian<quint32>(quint32(png.size()), size.data());
                burst += icon + size + png;
            }
        }
        // Written in uneven pieces so that messages straddle the reads too.
        for (int at = 0; at < burst.size(); at += 7919)
            phoneSide.write(burst.mid(at, 7919));
        QTRY_COMPARE(items.size(), sentItems.size());
        QCOMPARE(items, sentItems);
        QCOMPARE(icons, sentIcons);
        // Nothing may be left unread once every message has been delivered.
        QCOMPARE(consoleSide->bytesAvailable(), 0);
    }

    void clipboardFromPhone()
    {
        QClipboard *board = QGuiApplication::clipboard();
        // The desktop clipboard starts with "same", so a phone clipboard with equal text must
        // cause no change signal.
        board->setText(QStringLiteral("same"));
        QScopedPointer<Controller> c(makeController());
        QSignalSpy changed(board, &QClipboard::dataChanged);
        DeviceMsg msg;
        // Clipboard message: type 00, a four-byte length 4, then "same"; 9 bytes are consumed.
        QCOMPARE(msg.deserialize(QByteArray::fromHex("0000000004") + "same"), 9);
        c->recvDeviceMsg(&msg);
        QCOMPARE(changed.size(), 0); // equal text leaves the desktop clipboard alone
        // "新的" is 6 bytes of UTF-8, so 5 + 6 = 11.
        QCOMPARE(msg.deserialize(QByteArray::fromHex("0000000006") + "新的"), 11);
        c->recvDeviceMsg(&msg);
        QCOMPARE(board->text(), QStringLiteral("新的"));

        // With paste set to true, the message is type 09, an eight-byte sequence of zeros, 01,
        // then the length 6 and the text now on the desktop clipboard.
        c->setDeviceClipboard(true);
        QCoreApplication::sendPostedEvents(c.data());
        QCOMPARE(m_sent.last().toHex(), (QByteArray::fromHex("09" "0000000000000000" "01" "00000006") + "新的").toHex());
    }
};

// Uses QTEST_MAIN rather than the GUI-less form, because clipboardFromPhone needs a
// QGuiApplication for QGuiApplication::clipboard().
QTEST_MAIN(TestController)
#include "tst_controller.moc"
