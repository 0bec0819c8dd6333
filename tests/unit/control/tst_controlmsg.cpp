// Control messages byte for byte, and device messages parsed from receive
// buffers that hold several, partial or hostile messages.
#include "control/controlmsg.h"
#include "control/devicemsg.h"

#include <QtTest>

using namespace qsc;

// Each data row builds its message through a callable, so every row gets a fresh message that the
// test owns.
Q_DECLARE_METATYPE(std::function<ControlMsg *()>)

class TestControlMsg : public QObject
{
    Q_OBJECT

private slots:
    void serialize_data()
    {
        using Make = std::function<ControlMsg *()>;
        QTest::addColumn<Make>("make");
        QTest::addColumn<QByteArray>("expected");

        // Key message: type 00, an action byte, then keycode, repeat count and meta state as
        // four-byte big-endian fields; AKEYCODE_BACK gives 00000004.
        QTest::newRow("key down 4") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_KEYCODE);
            m->setInjectKeycodeMsgData(AKEY_EVENT_ACTION_DOWN, AKEYCODE_BACK, 0, AMETA_NONE);
            return m;
        }) << QByteArray::fromHex("0000000000040000000000000000");
        // 29 is 0x1d, and the Ctrl meta flag is 0x1000.
        QTest::newRow("key up 29 repeat 3 ctrl") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_KEYCODE);
            m->setInjectKeycodeMsgData(AKEY_EVENT_ACTION_UP, AndroidKeycode(29), 3, AMETA_CTRL_ON);
            return m;
        }) << QByteArray::fromHex("00" "01" "0000001d" "00000003" "00001000");
        // Touch: type 02 and the action, then an eight-byte pointer id 5. Next come x 100 (0x64)
        // and y 200 (0xc8) as four bytes each, and width 1080 (0x0438) and height 2340 (0x0924) as
        // two bytes each. Then pressure 1.0 as ffff, the action button and the buttons.
        QTest::newRow("touch (100,200) on 1080x2340") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_TOUCH);
            m->setInjectTouchMsgData(5, AMOTION_EVENT_ACTION_DOWN, AMOTION_EVENT_BUTTON_PRIMARY,
                                     AMOTION_EVENT_BUTTON_PRIMARY, QRect(QPoint(100, 200), QSize(1080, 2340)), 1.0f);
            return m;
        }) << QByteArray::fromHex("0200" "0000000000000005" "00000064000000c8" "04380924" "ffff" "00000001" "00000001");
        // Pointer id quint64(-2) goes out as fffffffffffffffe, and pressure 0.5 as 8000, half of
        // the 16-bit range.
        QTest::newRow("touch mouse pointer, pressure 0.5") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_TOUCH);
            m->setInjectTouchMsgData(quint64(-2), AMOTION_EVENT_ACTION_MOVE, AndroidMotioneventButtons(0),
                                     AndroidMotioneventButtons(0), QRect(QPoint(1, 2), QSize(720, 1280)), 0.5f);
            return m;
        }) << QByteArray::fromHex("0202" "fffffffffffffffe" "0000000100000002" "02d00500" "8000" "00000000" "00000000");
        // Scroll: type 03, position, screen size, then horizontal and vertical amounts as signed
        // 16-bit fixed point with 16 at the top of the range; 120 saturates at 7fff.
        QTest::newRow("scroll up 120") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_SCROLL);
            m->setInjectScrollMsgData(QRect(QPoint(10, 20), QSize(1080, 2340)), 0, 120, AndroidMotioneventButtons(0));
            return m;
        }) << QByteArray::fromHex("03" "0000000a00000014" "04380924" "0000" "7fff" "00000000");
        // -8 / 16 * 32768 = -16384 = c000; -40 lies below -16 and clamps to 8000.
        QTest::newRow("scroll -8 and -40, wheel step") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_SCROLL);
            m->setInjectScrollMsgData(QRect(QPoint(0, 0), QSize(100, 100)), -8, -40, AMOTION_EVENT_BUTTON_SECONDARY);
            return m;
        }) << QByteArray::fromHex("03" "0000000000000000" "00640064" "c000" "8000" "00000002");
        // 1.875 / 16 * 32768 = 3840 = 0x0f00.
        QTest::newRow("scroll one wheel step 120/64") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_SCROLL);
            m->setInjectScrollMsgData(QRect(QPoint(0, 0), QSize(1, 1)), 0, 120.0f / 64.0f, AndroidMotioneventButtons(0));
            return m;
        }) << QByteArray::fromHex("03" "0000000000000000" "00010001" "0000" "0f00" "00000000");
        // Text is capped at 300, so 301 letters go out as 0x12c = 300 bytes.
        QTest::newRow("text 301 ascii cut to 300") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_TEXT);
            m->setInjectTextMsgData(QString(301, QLatin1Char('a')));
            return m;
        }) << QByteArray::fromHex("010000012c") + QByteArray(300, 'a');
        // The cap counts UTF-16 code units, not bytes: 300 three-byte characters send all 900
        // (0x384) bytes.
        QTest::newRow("text 300 chinese as 900 bytes") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_TEXT);
            m->setInjectTextMsgData(QString(300, QChar(0x4E2D)));
            return m;
        }) << QByteArray::fromHex("0100000384") + QString(300, QChar(0x4E2D)).toUtf8();
        // 299 letters plus one emoji make 301 code units. A cut at 300 would split the pair, so
        // the whole emoji is dropped and 299 bytes (0x12b) go out.
        QTest::newRow("text never cut inside a surrogate pair") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_INJECT_TEXT);
            m->setInjectTextMsgData(QString(299, QLatin1Char('b')) + QString::fromUtf8("\xF0\x9F\x98\x80"));
            return m;
        }) << QByteArray::fromHex("010000012b") + QByteArray(299, 'b');
        // Clipboard: type 09, an eight-byte sequence of zeros, the paste flag, a four-byte length,
        // then UTF-8; empty text leaves the length at 0.
        QTest::newRow("empty clipboard, paste") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_SET_CLIPBOARD);
            m->setSetClipboardMsgData(QString(), true);
            return m;
        }) << QByteArray::fromHex("09" "0000000000000000" "01" "00000000");
        // "hé" is three UTF-8 bytes: 68 c3 a9.
        QTest::newRow("clipboard text, no paste") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_SET_CLIPBOARD);
            m->setSetClipboardMsgData(QStringLiteral("hé"), false);
            return m;
        }) << QByteArray::fromHex("09" "0000000000000000" "00" "00000003" "68c3a9");
        // Start-app names have a one-byte length, so they stop at 255 bytes (ff).
        QTest::newRow("start app 300 bytes cut to 255") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_START_APP);
            m->setStartAppData(QString(300, QLatin1Char('p')));
            return m;
        }) << QByteArray::fromHex("10ff") + QByteArray(255, 'p');
        // Scan paths carry a four-byte length, 12 for "/sdcard/DCIM".
        QTest::newRow("scan file") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_SCAN_FILE);
            m->setScanFileData(QStringLiteral("/sdcard/DCIM"));
            return m;
        }) << QByteArray::fromHex("160000000c") + QByteArray("/sdcard/DCIM");
        // 400 characters are cut to 256 (0x100).
        QTest::newRow("scan path cut to 256") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_SCAN_FILE);
            m->setScanFileData(QString(400, QLatin1Char('x')));
            return m;
        }) << QByteArray::fromHex("1600000100") + QByteArray(256, 'x');
        QTest::newRow("display power off") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_SET_DISPLAY_POWER);
            m->setDisplayPowerData(false);
            return m;
        }) << QByteArray::fromHex("0a00");
        QTest::newRow("notification panel") << Make([] { return new ControlMsg(ControlMsg::CMT_EXPAND_NOTIFICATION_PANEL); })
                                            << QByteArray::fromHex("05");
        // The request id goes out big-endian, byte for byte as given.
        QTest::newRow("request app list") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_REQUEST_APP_LIST);
            m->setRequestAppData(0x01020304);
            return m;
        }) << QByteArray::fromHex("1701020304");
        // Icon request: type 0x18, a four-byte id 7, a one-byte name length 5, then "com.a".
        QTest::newRow("request app icon") << Make([] {
            auto *m = new ControlMsg(ControlMsg::CMT_REQUEST_APP_ICON);
            m->setRequestAppIconData(7, QStringLiteral("com.a"));
            return m;
        }) << QByteArray::fromHex("180000000705") + QByteArray("com.a");
    }
    void serialize()
    {
        QFETCH(std::function<ControlMsg *()>, make);
        QFETCH(QByteArray, expected);
        QScopedPointer<ControlMsg> msg(make());
        QCOMPARE(msg->serializeData().toHex(), expected.toHex());
        // Also checks that the message is a QEvent of the control type.
        QCOMPARE(msg->QEvent::type(), QScrcpyEvent::kControlType);
    }

    void fixedPoint_data()
    {
        QTest::addColumn<float>("scroll");
        QTest::addColumn<int>("expected");
        // Scroll amounts scale by 32768 / 16, so 16 would be 32768, one past qint16's maximum, and
        // clamps to 0x7FFF.
        QTest::newRow("16 → saturates") << 16.0f << 0x7FFF;
        // 15.9 / 16 * 32768 = 32563.2, truncated to 32563.
        QTest::newRow("15.9") << 15.9f << int(qint16(15.9 / 16 * 32768));
        QTest::newRow("0") << 0.0f << 0;
        // -16 maps exactly to -32768; anything lower, and NaN too, clamps to the same minimum.
        QTest::newRow("-16") << -16.0f << -32768;
        QTest::newRow("-1000") << -1000.0f << -32768;
        QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << -32768;
    }
    void fixedPoint()
    {
        QFETCH(float, scroll);
        QFETCH(int, expected);
        QCOMPARE(int(ControlMsg::toFixedPointScroll(scroll)), expected);
        // Pressure clamps to the unsigned 16-bit range: 2.0 becomes 0xFFFF and -1.0 becomes 0.
        QCOMPARE(ControlMsg::toFixedPointPressure(2.0f), quint16(0xFFFF));
        QCOMPARE(ControlMsg::toFixedPointPressure(-1.0f), quint16(0));
    }

    void deserialize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // result is the number of bytes one message took, 0 when the buffer holds only part of a
        // message, and -1 for an unsupported type or a length over its cap. type is the first byte
        // read as a signed value.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("data");

        const QByteArray finished = QByteArray::fromHex("04" "00000009" "00000003" "00000000");
        // Icon message: type 05, request id, name length 5, "com.a", image length 4, then four
        // image bytes.
        const QByteArray icon = QByteArray::fromHex("05" "00000009" "00000005") + "com.a" + QByteArray::fromHex("00000004") + "\x89PNG";

        // An empty buffer gives 0 and leaves type at -1.
        QTest::newRow("empty") << QByteArray() << 0 << -1 << QByteArray();
        QTest::newRow("clipboard") << QByteArray::fromHex("0000000002") + "hi" << 7 << 0 << QByteArray("hi");
        // A length of 3 with only 2 bytes present waits for more.
        QTest::newRow("clipboard short") << QByteArray::fromHex("0000000003") + "hi" << 0 << 0 << QByteArray();
        QTest::newRow("clipboard header only") << QByteArray::fromHex("00000000") << 0 << 0 << QByteArray();
        // 0x100001 is one byte over 1 MiB and is rejected from the header alone, before any text
        // arrives.
        QTest::newRow("clipboard over 1 MiB") << QByteArray::fromHex("0000100001") << -1 << 0 << QByteArray();
        QTest::newRow("ack 4 bytes") << QByteArray::fromHex("01000000") << 0 << 1 << QByteArray();
        // The ack is the type byte and an eight-byte sequence: 9 bytes.
        QTest::newRow("ack 9 bytes") << QByteArray::fromHex("010000000000000001") << 9 << 1 << QByteArray();
        // Type 02, a two-byte id, a two-byte size 2, then two data bytes: 7 in all.
        QTest::newRow("uhid complete") << QByteArray::fromHex("020001000201ff") << 7 << 2 << QByteArray();
        QTest::newRow("uhid short") << QByteArray::fromHex("0200010002ff") << 0 << 2 << QByteArray();
        QTest::newRow("list item") << QByteArray::fromHex("03" "00000001" "00000003") + "a|b" << 12 << 3 << QByteArray("a|b");
        // 0x40000 is exactly the list-item cap, so the header is accepted and the message waits
        // for its payload.
        QTest::newRow("list item at cap, incomplete") << QByteArray::fromHex("03" "00000001" "00040000") << 0 << 3 << QByteArray();
        QTest::newRow("list item over cap") << QByteArray::fromHex("03" "00000001" "00040001") << -1 << 3 << QByteArray();
        // A length of ffffffff is rejected from the header, even though one payload byte follows.
        QTest::newRow("list item huge length") << QByteArray::fromHex("03" "00000001" "ffffffff") + "x" << -1 << 3 << QByteArray();
        // Only the first complete message is parsed: 13 bytes, type 4. The half icon is left for
        // the next call.
        QTest::newRow("finished then half icon") << finished + icon.left(10) << 13 << 4 << QByteArray();
        QTest::newRow("half icon") << icon.left(10) << 0 << 5 << QByteArray();
        // 14 bytes reach the end of the name but not the four-byte image length.
        QTest::newRow("icon without its image length") << icon.left(14) << 0 << 5 << QByteArray();
        QTest::newRow("icon short image") << icon.left(icon.size() - 1) << 0 << 5 << QByteArray();
        // Bytes after a complete icon are not consumed.
        QTest::newRow("icon") << icon + "trailing" << icon.size() << 5 << QByteArray("\x89PNG");
        // Icon names are capped at 0x400 = 1024 bytes.
        QTest::newRow("icon name over cap") << QByteArray::fromHex("05" "00000001" "00000401") << -1 << 5 << QByteArray();
        QTest::newRow("icon name at cap, incomplete") << QByteArray::fromHex("05" "00000001" "00000400") << 0 << 5 << QByteArray();
        // An image over 0x40000 bytes is rejected right after the one-byte name.
        QTest::newRow("icon image over cap")
            << QByteArray::fromHex("05" "00000001" "00000001") + "a" + QByteArray::fromHex("00040001") << -1 << 5 << QByteArray();
        QTest::newRow("type 6") << QByteArray::fromHex("06000000") << -1 << 6 << QByteArray();
        // 0x80 reads as a signed byte, -128, and is unsupported.
        QTest::newRow("type 0x80 is negative") << QByteArray::fromHex("80") << -1 << -128 << QByteArray();
    }
    void deserialize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(int, type);
        QFETCH(QByteArray, data);
        // Each rejecting row expects its warning: unsupported types by exact text, oversized
        // lengths by prefix.
        if (type == 6)
            QTest::ignoreMessage(QtWarningMsg, "Unsupported device msg type: 6");
        else if (type == -128)
            QTest::ignoreMessage(QtWarningMsg, "Unsupported device msg type: -128");
        else if (result < 0)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Oversized device msg type")));
        DeviceMsg msg;
        QCOMPARE(msg.deserialize(bytes), result);
        QCOMPARE(msg.type(), type);
        // The payload is checked only when a whole message was parsed.
        if (result > 0)
            QCOMPARE(msg.data(), data);
    }

    void deserializedFields()
    {
        DeviceMsg msg;
        // The error code ffffffff is read as signed: -1.
        QByteArray finished = QByteArray::fromHex("04" "00000009" "00000003" "ffffffff");
        QCOMPARE(msg.deserialize(finished), 13);
        QCOMPARE(msg.requestId(), 9u);
        QCOMPARE(msg.count(), 3);
        QCOMPARE(msg.errorCode(), -1);

        // The name length 6 covers "pkg", a NUL and two more bytes.
        QByteArray icon = QByteArray::fromHex("05" "0000002a" "00000006") + QByteArray("pkg\0xx", 6)
                          + QByteArray::fromHex("00000002") + "ab";
        QCOMPARE(msg.deserialize(icon), icon.size());
        QCOMPARE(msg.requestId(), 42u);
        QCOMPARE(msg.text(), QStringLiteral("pkg")); // up to the first NUL
        QCOMPARE(msg.data(), QByteArray("ab"));
        // count held 3 from the finished message; parsing an icon resets it to 0.
        QCOMPARE(msg.count(), 0); // fields reset per parse

        QString text;
        // The clipboard text is also cut at its first NUL, though all 5 bytes count as consumed: 5
        // + 5 = 10.
        QCOMPARE(msg.deserialize(QByteArray::fromHex("0000000005") + QByteArray("ab\0cd", 5)), 10);
        msg.getClipboardMsgData(text);
        QCOMPARE(text, QStringLiteral("ab"));
    }
};

QTEST_GUILESS_MAIN(TestControlMsg)
#include "tst_controlmsg.moc"
