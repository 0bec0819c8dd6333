// Desktop input through the controller onto the wire: coordinate mapping,
// the virtual finger, buttons, wheel steps, the key table and repeat counts.
#include "control/controller.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtEndian>
#include <QtTest>

using namespace qsc;

namespace {

// Reads touches, scrolls and keys back from the wire, written independently
// of the serializer so the two cannot share a mistake.
QStringList decode(const QByteArray &wire)
{
    // Walks the wire one message at a time, using the first byte as the message type. A touch is
    // 32 bytes, a scroll 21 and a key 14. An unknown type, or a record cut short by the end of the
    // buffer, is dumped from that point on as "raw" hex and ends the walk, so a bad length shows
    // in the comparison instead of being skipped.
    QStringList out;
    // Unsigned bytes keep the type and action values in 0..255 rather than going negative.
    const auto *p = reinterpret_cast<const uchar *>(wire.constData());
    int i = 0;
    while (i < wire.size()) {
        const int type = p[i];
        // The bounds check means a partial touch at the tail falls through to the raw branch
        // instead of reading past the buffer.
        if (type == 2 && i + 32 <= wire.size()) {
            // The 8-byte pointer id is read as signed so the special ids print as -2 and -4.
            const auto id = qint64(qFromBigEndian<quint64>(p + i + 2));
            out << QStringLiteral("touch id=%1 a=%2 %3,%4 %5x%6 p=%7 ab=%8 b=%9")
                       .arg(id).arg(p[i + 1])
                       .arg(qint32(qFromBigEndian<quint32>(p + i + 10))).arg(qint32(qFromBigEndian<quint32>(p + i + 14)))
                       .arg(qFromBigEndian<quint16>(p + i + 18)).arg(qFromBigEndian<quint16>(p + i + 20))
                       .arg(qFromBigEndian<quint16>(p + i + 22), 0, 16)
                       .arg(qFromBigEndian<quint32>(p + i + 24)).arg(qFromBigEndian<quint32>(p + i + 28));
            i += 32;
        } else if (type == 3 && i + 21 <= wire.size()) {
            out << QStringLiteral("scroll %1,%2 %3x%4 h=%5 v=%6 b=%7")
                       .arg(qint32(qFromBigEndian<quint32>(p + i + 1))).arg(qint32(qFromBigEndian<quint32>(p + i + 5)))
                       .arg(qFromBigEndian<quint16>(p + i + 9)).arg(qFromBigEndian<quint16>(p + i + 11))
                       .arg(qFromBigEndian<quint16>(p + i + 13), 0, 16).arg(qFromBigEndian<quint16>(p + i + 15), 0, 16)
                       .arg(qFromBigEndian<quint32>(p + i + 17));
            i += 21;
        } else if (type == 0 && i + 14 <= wire.size()) {
            out << QStringLiteral("key a=%1 k=%2 r=%3 m=%4")
                       .arg(p[i + 1]).arg(qFromBigEndian<quint32>(p + i + 2)).arg(qFromBigEndian<quint32>(p + i + 6))
                       .arg(qFromBigEndian<quint32>(p + i + 10), 0, 16);
            i += 14;
        } else {
            out << QStringLiteral("raw %1").arg(QString::fromLatin1(wire.mid(i).toHex()));
            break;
        }
    }
    return out;
}

// One mouse event for a data row. The fields go straight into the QMouseEvent constructor, with
// the one point used as local, window and screen position.
struct Step {
    QEvent::Type type;
    QPointF pos;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

// QTest::addColumn stores each column in a QVariant, so the vector of steps needs a registered
// metatype.
Q_DECLARE_METATYPE(QVector<Step>)

class TestInputConvert : public QObject
{
    Q_OBJECT

    QByteArray m_wire;
    // Each call starts a fresh capture. The controller's write callback appends every buffer to
    // m_wire and reports all of its bytes as written.
    Controller *makeController()
    {
        m_wire.clear();
        return new Controller([this](const QByteArray &b) { m_wire += b; return qint64(b.size()); }, QString(), this);
    }

private slots:
    void mouse_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("show");
        QTest::addColumn<QVector<Step>>("steps");
        QTest::addColumn<QStringList>("expected");
        const auto P = QEvent::MouseButtonPress, R = QEvent::MouseButtonRelease, M = QEvent::MouseMove;
        const auto L = Qt::LeftButton, N = Qt::NoButton;
        const Qt::MouseButtons none = Qt::NoButton, left = Qt::LeftButton;
        const Qt::KeyboardModifiers noMod = Qt::NoModifier;

        // The view is scaled to the frame by 1080/360 = 3 and 2340/780 = 3, so 180,390 becomes
        // 540,1170. Pressure is 0xffff on press and 0 on release.
        QTest::newRow("centre click 360x780 → 1080x2340")
            << QSize(1080, 2340) << QSize(360, 780)
            << QVector<Step>{{P, {180, 390}, L, left, noMod}, {R, {180, 390}, L, none, noMod}}
            << QStringList{"touch id=-2 a=0 540,1170 1080x2340 p=ffff ab=1 b=1",
                           "touch id=-2 a=1 540,1170 1080x2340 p=0 ab=1 b=0"};
        // 0.2 * 1000/400 = 0.5 rounds to 1, and 401 * 2.5 = 1002.5 rounds to 1003. That is past
        // the 1000 frame, which shows no clamping.
        QTest::newRow("halves round up, outside not clamped")
            << QSize(1000, 1000) << QSize(400, 400)
            << QVector<Step>{{P, {0.2, 401}, L, left, noMod}}
            << QStringList{"touch id=-2 a=0 1,1003 1000x1000 p=ffff ab=1 b=1"};
        // The first move has no buttons held and produces no bytes. The second is sent as action 2
        // with action button 0, since no button changed.
        QTest::newRow("move without button ignored, with button sent")
            << QSize(1080, 2340) << QSize(1080, 2340)
            << QVector<Step>{{M, {5, 5}, N, none, noMod}, {M, {6, 7}, N, left, noMod}}
            << QStringList{"touch id=-2 a=2 6,7 1080x2340 p=0 ab=0 b=1"};
        QTest::newRow("right button")
            << QSize(100, 100) << QSize(100, 100)
            << QVector<Step>{{P, {1, 1}, Qt::RightButton, Qt::RightButton, noMod}}
            << QStringList{"touch id=-2 a=0 1,1 100x100 p=ffff ab=2 b=2"};
        // The action button is the Back bit (8), while the buttons field carries Back|Forward =
        // 8|16 = 24.
        QTest::newRow("back and forward buttons")
            << QSize(100, 100) << QSize(100, 100)
            << QVector<Step>{{P, {1, 1}, Qt::BackButton, Qt::BackButton | Qt::ForwardButton, noMod}}
            << QStringList{"touch id=-2 a=0 1,1 100x100 p=ffff ab=8 b=24"};
        // The second finger, id -4, is placed at frame minus position: 1080-100 = 980 and 2340-200
        // = 2140. It carries no buttons.
        QTest::newRow("ctrl mirrors both axes")
            << QSize(1080, 2340) << QSize(1080, 2340)
            << QVector<Step>{{P, {100, 200}, L, left, Qt::ControlModifier}}
            << QStringList{"touch id=-2 a=0 100,200 1080x2340 p=ffff ab=1 b=1",
                           "touch id=-4 a=0 980,2140 1080x2340 p=ffff ab=0 b=0"};
        QTest::newRow("shift mirrors x")
            << QSize(1080, 2340) << QSize(1080, 2340)
            << QVector<Step>{{P, {100, 200}, L, left, Qt::ShiftModifier}}
            << QStringList{"touch id=-2 a=0 100,200 1080x2340 p=ffff ab=1 b=1",
                           "touch id=-4 a=0 980,200 1080x2340 p=ffff ab=0 b=0"};
        QTest::newRow("ctrl+shift mirrors y")
            << QSize(1080, 2340) << QSize(1080, 2340)
            << QVector<Step>{{P, {100, 200}, L, left, Qt::ControlModifier | Qt::ShiftModifier}}
            << QStringList{"touch id=-2 a=0 100,200 1080x2340 p=ffff ab=1 b=1",
                           "touch id=-4 a=0 100,2140 1080x2340 p=ffff ab=0 b=0"};
        // Once started, the mirrored finger follows the move and the release even though Ctrl is
        // no longer held. For example, 1080-110 = 970 and 2340-210 = 2130.
        QTest::newRow("ctrl let go before move and release")
            << QSize(1080, 2340) << QSize(1080, 2340)
            << QVector<Step>{{P, {100, 200}, L, left, Qt::ControlModifier},
                             {M, {110, 210}, N, left, noMod},
                             {R, {120, 220}, L, none, noMod}}
            << QStringList{"touch id=-2 a=0 100,200 1080x2340 p=ffff ab=1 b=1",
                           "touch id=-4 a=0 980,2140 1080x2340 p=ffff ab=0 b=0",
                           "touch id=-2 a=2 110,210 1080x2340 p=0 ab=0 b=1",
                           "touch id=-4 a=2 970,2130 1080x2340 p=ffff ab=0 b=0",
                           "touch id=-2 a=1 120,220 1080x2340 p=0 ab=1 b=0",
                           "touch id=-4 a=1 960,2120 1080x2340 p=0 ab=0 b=0"};
        // Only a left press starts the mirrored finger; here Ctrl with the right button yields the
        // single real touch.
        QTest::newRow("right press with ctrl: no virtual finger")
            << QSize(100, 100) << QSize(100, 100)
            << QVector<Step>{{P, {1, 1}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier}}
            << QStringList{"touch id=-2 a=0 1,1 100x100 p=ffff ab=2 b=2"};
        // With a zero-sized view there is nothing to scale by, and any point maps to 0,0.
        QTest::newRow("empty view maps to the origin")
            << QSize(100, 100) << QSize(0, 0)
            << QVector<Step>{{P, {5, 5}, L, left, noMod}}
            << QStringList{"touch id=-2 a=0 0,0 100x100 p=ffff ab=1 b=1"};
    }
    void mouse()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, show);
        QFETCH(QVector<Step>, steps);
        QFETCH(QStringList, expected);
        QScopedPointer<Controller> controller(makeController());
        for (const Step &s : steps) {
            // Steps are replayed in order because the mirrored finger depends on state kept
            // between events.
            QMouseEvent e(s.type, s.pos, s.pos, s.pos, s.button, s.buttons, s.modifiers);
            controller->mouseEvent(&e, frame, show);
        }
        // Delivered before the calls returned: no event loop turn here.
        QCOMPARE(decode(m_wire), expected);
    }

    // Three wheel events go to one controller, but only two scroll messages come out.
    void wheel()
    {
        QScopedPointer<Controller> controller(makeController());
        // A 120 angle step on the vertical axis is sent as v=0xf00, at 180,390 scaled by 3 to
        // 540,1170.
        QWheelEvent step(QPointF(180, 390), QPointF(180, 390), QPoint(0, 0), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        controller->wheelEvent(&step, QSize(1080, 2340), QSize(360, 780));
        // An event with only a pixel delta and a zero angle delta produces no scroll message.
        QWheelEvent pixelsOnly(QPointF(1, 1), QPointF(1, 1), QPoint(0, 30), QPoint(0, 0), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
        controller->wheelEvent(&pixelsOnly, QSize(1080, 2340), QSize(360, 780));
        // A -120 horizontal step encodes as h=0xf100, and the held left button shows as b=1.
        QWheelEvent left(QPointF(0, 0), QPointF(0, 0), QPoint(0, 0), QPoint(-120, 0), Qt::LeftButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        controller->wheelEvent(&left, QSize(1080, 2340), QSize(360, 780));
        QCOMPARE(decode(m_wire), (QStringList{"scroll 540,1170 1080x2340 h=0 v=f00 b=0",
                                              "scroll 0,0 1080x2340 h=f100 v=0 b=1"}));
    }

    // The expected meta field is the OR of 1 for Shift, 2 for Alt, 0x1000 for Ctrl and 0x10000 for
    // Meta. For Escape with all four, that gives 0x11003.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected"); // empty: nothing sent
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "key a=0 k=31 r=0 m=1000";
        // Alt+C and Meta+A produce no bytes, while Ctrl+C and Alt+Left are sent.
        QTest::newRow("Alt+C") << int(Qt::Key_C) << int(Qt::AltModifier) << "";
        QTest::newRow("Meta+A") << int(Qt::Key_A) << int(Qt::MetaModifier) << "";
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << "key a=0 k=21 r=0 m=2";
        // Key_Exclam with Shift is sent as code 8 with Shift kept, so the shifted character
        // travels as its unshifted key plus the modifier.
        QTest::newRow("Shift+1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << "key a=0 k=8 r=0 m=1";
        QTest::newRow("Z") << int(Qt::Key_Z) << 0 << "key a=0 k=54 r=0 m=0";
        // The keypad bit is dropped from the meta field, which stays 0.
        QTest::newRow("keypad Enter, keypad bit not passed") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "key a=0 k=160 r=0 m=0";
        QTest::newRow("all modifiers on Escape")
            << int(Qt::Key_Escape) << int(Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)
            << "key a=0 k=111 r=0 m=11003";
        QTest::newRow("at sign") << int(Qt::Key_At) << int(Qt::ShiftModifier) << "key a=0 k=77 r=0 m=1";
        QTest::newRow("parenthesis") << int(Qt::Key_ParenRight) << int(Qt::ShiftModifier) << "key a=0 k=163 r=0 m=1";
        // Keys missing from the table, and a lone modifier key, send nothing.
        QTest::newRow("F1 sends nothing") << int(Qt::Key_F1) << 0 << "";
        QTest::newRow("Shift alone sends nothing") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "";
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        QScopedPointer<Controller> controller(makeController());
        // This is a press with no repeat; the frame and view sizes are left empty, and no
        // coordinates appear in the key message.
        QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        controller->keyEvent(&e, QSize(), QSize());
        QCOMPARE(decode(m_wire), expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    // The repeat count rises by one on each auto-repeat event, press or release, and falls back to
    // 0 on any event that is not a repeat. The trace is 0, 1, 2, 3, 4, then 0 on the real release
    // and 0 on the next real press.
    void keyRepeat()
    {
        QScopedPointer<Controller> controller(makeController());
        auto send = [&](QEvent::Type type, bool autoRepeat) {
            QKeyEvent e(type, Qt::Key_A, Qt::NoModifier, QString(), autoRepeat);
            controller->keyEvent(&e, QSize(), QSize());
        };
        send(QEvent::KeyPress, false);
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
        send(QEvent::KeyRelease, false);
        send(QEvent::KeyPress, false);
        // Code 29 is the value sent for Qt::Key_A, with a=0 for down and a=1 for up.
        QCOMPARE(decode(m_wire), (QStringList{"key a=0 k=29 r=0 m=0", "key a=1 k=29 r=1 m=0", "key a=0 k=29 r=2 m=0",
                                              "key a=1 k=29 r=3 m=0", "key a=0 k=29 r=4 m=0", "key a=1 k=29 r=0 m=0",
                                              "key a=0 k=29 r=0 m=0"}));
    }
};

QTEST_MAIN(TestInputConvert)
#include "tst_inputconvert.moc"
