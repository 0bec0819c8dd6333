// Device windows as an operator meets them: the main document on a real
// display over simulated phones behind the real adb. A window opened from a
// tile runs its own second stream on that phone (the phone's event log says
// with which options), takes taps and tool-bar keys, and stops only that
// stream when it closes; single-window mode keeps one; a mode switch closes
// all. The unlock pattern editor records taps live and the device window
// replays the default profile. Screenshots in both themes and languages.
#include "../mainwindow/mainwindowworld.h"
#include "displayguard.h"
#include "quickitems.h"
#include "mirror/qmldevicecontroller.h"
#include "session/idevice.h"
#include "windows/windowlayout.h"

#include <QDir>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlExpression>

namespace {
// Phone index 2 gets a 1280x720 screen in initTestCase, and the other two 720x1280, so kLandscape
// is the only landscape phone.
constexpr int kPhones = 3;
constexpr int kLandscape = 2;

// Absolute, inclusive tolerance: near(0.27, 0.25, 0.03) is true, because 0.02 <= 0.03.
bool near(double value, double expected, double tolerance)
{
    return qAbs(value - expected) <= tolerance;
}
} // namespace

// Drives the main window of MainWindowWorld through QML properties, invoked methods and
// synthesized mouse input. Results are checked on the UI side and in each phone's simulated event
// log (server_start, control). MainWindowWorld persists across test functions, so cleanup closes
// every window, and tests restore the settings they change.
class TestDeviceWindows : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    // The QML config object and window manager, read as properties of the main window;
    // initTestCase verifies that the manager exists.
    QObject *config() const { return qvariant_cast<QObject *>(m_world.window->property("config")); }
    QObject *manager() const { return qvariant_cast<QObject *>(m_world.window->property("deviceWindowManager")); }
    QString serial(int phone) const { return m_world.sim->serial(phone); }
    // Runs JavaScript in the main window's QML context, where deviceWindowManager, settingWindow
    // and DeviceListViewModel are reachable by name.
    QVariant eval(const QString &js) const { return quickitems::evaluate(m_world.window, js); }
    // Null when the manager has no window for that serial, which is how the tests see that a
    // window has been destroyed or handed to another phone.
    QQuickWindow *deviceWindow(int phone) const
    {
        return qobject_cast<QQuickWindow *>(
            qvariant_cast<QObject *>(eval(QStringLiteral("deviceWindowManager.getWindow('%1')").arg(serial(phone)))));
    }
    // A device registered under MirrorManager::singleKey(serial) means the window's second stream
    // exists. The grid's own session stays under the plain serial, as
    // tileOpensWindowWithSecondStream checks at its end.
    bool singleSession(int phone) const
    {
        return qsc::IDeviceManage::getInstance().getDevice(MirrorManager::singleKey(serial(phone)));
    }
    static QQuickItem *item(QObject *root, const QString &name) { return quickitems::find(root, name); }
    // Returns false for a null, hidden or disabled item, so QVERIFY(click(...)) also fails when a
    // button is disabled. fx and fy are fractions of the item, where 0.5, 0.5 is its centre.
    static bool click(QQuickWindow *w, QQuickItem *it, qreal fx = 0.5, qreal fy = 0.5)
    {
        if (!w || !it || !it->isVisible() || !it->isEnabled())
            return false;
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(it, fx, fy));
        return true;
    }
    // The second server a window started on the phone: its options.
    QJsonObject lastServerOptions(int phone) const
    {
        // The latest server_start event is taken as the window's stream, because the grid's own
        // start came earlier. With no event, an empty object makes the later compares fail instead
        // of crashing.
        const QList<QJsonObject> starts = m_world.sim->events(phone, QStringLiteral("server_start"));
        return starts.isEmpty() ? QJsonObject() : starts.last().value(QStringLiteral("options")).toObject();
    }
    int serverStops(int phone) const { return m_world.sim->eventCount(phone, QStringLiteral("server_stop")); }
    // Polls for up to 8 s for an inject_touch event with this action among the control events from
    // index `from` on. Its position, divided by the event's width and height, must lie within 0.03
    // of fx, fy; x 180 of width 720 gives 0.25. Events with no size are skipped.
    bool waitTouch(int phone, int action, double fx, double fy, int from)
    {
        return QTest::qWaitFor(
            [&] {
                // The log is read again on each poll; mid(from) drops events logged before the
                // action under test.
                const QList<QJsonObject> events = m_world.sim->events(phone, QStringLiteral("control")).mid(from);
                for (const QJsonObject &e : events) {
                    if (e.value(QStringLiteral("msg")).toString() != QLatin1String("inject_touch") ||
                        e.value(QStringLiteral("action")).toInt() != action)
                        continue;
                    const double w = e.value(QStringLiteral("width")).toDouble();
                    const double h = e.value(QStringLiteral("height")).toDouble();
                    if (w > 0 && h > 0 && near(e.value(QStringLiteral("x")).toDouble() / w, fx, 0.03) &&
                        near(e.value(QStringLiteral("y")).toDouble() / h, fy, 0.03))
                        return true;
                }
                return false;
            },
            8000);
    }
    // Taken just before an action, this count is the `from` index that waitTouch and touchDowns
    // start at.
    int controlCount(int phone) const { return m_world.sim->events(phone, QStringLiteral("control")).size(); }
    // Touch-downs since `from`, as fractions of their picture.
    QList<QPointF> touchDowns(int phone, int from) const
    {
        // Only action 0 (touch-down) is kept, in log order, so entry i belongs to the i-th tap
        // sent.
        QList<QPointF> out;
        for (const QJsonObject &e : m_world.sim->events(phone, QStringLiteral("control")).mid(from)) {
            if (e.value(QStringLiteral("msg")).toString() != QLatin1String("inject_touch") ||
                e.value(QStringLiteral("action")).toInt() != 0)
                continue;
            out << QPointF(e.value(QStringLiteral("x")).toDouble() / e.value(QStringLiteral("width")).toDouble(),
                           e.value(QStringLiteral("y")).toDouble() / e.value(QStringLiteral("height")).toDouble());
        }
        return out;
    }
    // Runs after every test through cleanup(). It waits up to 10 s per phone for the second stream
    // to go away, so the next test starts with none.
    void closeEverything()
    {
        QMetaObject::invokeMethod(manager(), "closeAllWindows");
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!singleSession(i), 10000);
    }
    void setMultiMode(bool multi)
    {
        // Stored values written while the settings window is hidden change the mode without closing windows.
        config()->setProperty("multiSingleWindow", multi);
    }
    // Grabs w in four looks: dark and light, English and Simplified Chinese. Files are named
    // name-dark|light-language.png, and each grab waits 600 ms for the redraw. Dark English is
    // restored at the end, so later tests run in one look.
    void screenshots(QQuickWindow *w, const QString &name)
    {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        const QList<QPair<bool, QString>> looks = {{true, "en"}, {false, "en"}, {true, "zh_CN"}, {false, "zh_CN"}};
        for (const auto &look : looks) {
            QVERIFY(MainWindowWorld::applyLook(m_world.window, look.first, look.second));
            QTest::qWait(600);
            const QString file =
                QStringLiteral(SCREENSHOT_DIR "/%1-%2-%3.png")
                    .arg(name, look.first ? QStringLiteral("dark") : QStringLiteral("light"), look.second);
            QVERIFY(w->grabWindow().save(file));
            qInfo().noquote() << "screenshot:" << file;
        }
        QVERIFY(MainWindowWorld::applyLook(m_world.window, true, QStringLiteral("en")));
    }

private slots:
    // Every phone must be mirroring in the grid within 30 s. Each gets number i + 1, the order
    // managerPanel's tiling follows. A valid frame size shows a picture has arrived, and the
    // window geometry needs its ratio.
    void initTestCase()
    {
        testsupport::PhoneSimFixture::Options o;
        o.phones = kPhones;
        o.size = QSize(720, 1280);
        o.perPhone[kLandscape].size = QSize(1280, 720);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        for (int i = 0; i < kPhones; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(m_world.device(i)->deviceState() == QmlDevice::Mirroring, 30000);
            eval(QStringLiteral("DeviceListViewModel.setNumber('%1', %2)").arg(serial(i)).arg(i + 1));
            QTRY_VERIFY_WITH_TIMEOUT(m_world.renderer(i)->frameSize().isValid(), 10000);
        }
        QVERIFY(manager());
    }
    void cleanupTestCase() { m_world.stop(); }
    void cleanup() { closeEverything(); }

    // Double-clicking a tile opens the phone's window on its own second
    // stream with the single-window options; closing it ends that stream only.
    void tileOpensWindowWithSecondStream()
    {
        setMultiMode(true);
        // The count before the double click lets the test demand exactly one new server start for
        // the window.
        const int starts = m_world.sim->eventCount(0, QStringLiteral("server_start"));
        QQuickItem *strip = item(m_world.tile(0), QStringLiteral("tileStrip"));
        QVERIFY(strip);
        QTest::mouseDClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(strip, 0.4, 0.5));
        QTRY_VERIFY(deviceWindow(0));
        QQuickWindow *w = deviceWindow(0);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Single streaming can begin after the window is exposed, hence the separate wait of up to
        // 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(backend::mirrorManager()->isSingleStreaming(serial(0)), 20000);
        QCOMPARE(m_world.sim->eventCount(0, QStringLiteral("server_start")), starts + 1);
        const qsc::DeviceParams single = backend::mirrorManager()->singleParams(serial(0));
        const QJsonObject options = lastServerOptions(0);
        // The simulator logs option values as strings, so the window's bit rate and frame rate are
        // compared as decimal text.
        QCOMPARE(options.value(QStringLiteral("video_bit_rate")).toString(), QString::number(single.bitRate));
        QCOMPARE(options.value(QStringLiteral("max_fps")).toString(), QString::number(single.maxFps));
        QCOMPARE(options.value(QStringLiteral("audio")).toString(), QStringLiteral("true"));
        QVERIFY(m_world.device(0)->singleWindow());

        // The window's size follows the picture and the scale.
        // (the picture's own ratio: the encoder rounds sizes to multiples of 8)
        const WindowLayout::Geometry g = WindowLayout::geometry(m_world.renderer(0)->widthHeightRatio(), 1.14, false);
        // The expected size comes from WindowLayout::geometry with the renderer's ratio and a
        // scale of 1.14; QTRY_COMPARE allows for the resize arriving after the first frame.
        QTRY_COMPARE(QSize(w->width(), w->height()), QSize(g.width, g.height));
        QVERIFY(item(w, QStringLiteral("singleWindowTools"))->isVisible());

        // A tap on the picture reaches the phone at the mapped point, over the second stream.
        QQuickItem *surface = item(w, QStringLiteral("touchLayer"));
        QVERIFY(surface);
        int from = controlCount(0);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(surface, 0.25, 0.6));
        // Down (action 0) and then up (action 1) must both arrive at about 25 % across and 60 %
        // down the phone's picture.
        QVERIFY(waitTouch(0, 0, 0.25, 0.6, from));
        QVERIFY(waitTouch(0, 1, 0.25, 0.6, from));

        // Back and Home of the tool bar.
        from = controlCount(0);
        // Back counts as either a back_or_screen_on message or keycode 4. Home must arrive as
        // keycode 3.
        QVERIFY(click(w, item(w, QStringLiteral("tool_back"))));
        QVERIFY(m_world.sim->waitForEvent(
            0, QStringLiteral("control"),
            [](const QJsonObject &e) {
                return e.value(QStringLiteral("msg")).toString() == QLatin1String("back_or_screen_on") ||
                       e.value(QStringLiteral("keycode")).toInt() == 4;
            },
            5000));
        QVERIFY(click(w, item(w, QStringLiteral("tool_home"))));
        QVERIFY(m_world.sim->waitForEvent(
            0, QStringLiteral("control"),
            [](const QJsonObject &e) { return e.value(QStringLiteral("keycode")).toInt() == 3; }, 5000));

        screenshots(w, QStringLiteral("device-window-portrait"));

        // Its close button ends the second stream; the grid session goes on.
        QVERIFY(click(w, item(w, QStringLiteral("singleWindowCloseButton"))));
        // Closing only hides the window at first; the second stream then has 10 s to be torn down.
        QTRY_VERIFY(!w->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(0), 10000);
        QVERIFY(!m_world.device(0)->singleWindow());
        // The grid's own session, registered under the plain serial, must still be mirroring.
        QVERIFY(backend::mirrorManager()->isMirroring(serial(0)));
        QCOMPARE(m_world.device(0)->deviceState(), int(QmlDevice::Mirroring));
        QVERIFY(qsc::IDeviceManage::getInstance().getDevice(serial(0)));
    }

    // Showing a phone whose window is open closes it (and destroys it).
    void multiModeToggles()
    {
        // Calling showWindow twice for one phone in multi mode toggles it. The second call
        // destroys the window, which the QPointer sees by turning null.
        setMultiMode(true);
        QmlDevice *d = m_world.device(1);
        QMetaObject::invokeMethod(manager(), "showWindow", Q_ARG(QVariant, QVariant::fromValue<QObject *>(d)));
        QTRY_VERIFY(deviceWindow(1) && deviceWindow(1)->isVisible());
        QPointer<QQuickWindow> w = deviceWindow(1);
        QTRY_VERIFY_WITH_TIMEOUT(singleSession(1), 20000);
        QCOMPARE(eval(QStringLiteral("deviceWindowManager.getActiveWindowCount()")).toInt(), 1);
        QMetaObject::invokeMethod(manager(), "showWindow", Q_ARG(QVariant, QVariant::fromValue<QObject *>(d)));
        QTRY_VERIFY(!w);
        QVERIFY(!deviceWindow(1));
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(1), 10000);
        QCOMPARE(eval(QStringLiteral("deviceWindowManager.getActiveWindowCount()")).toInt(), 0);
    }

    // One shared window: switching phones leaves one second stream running.
    void singleModeSwitches()
    {
        // In single-window mode one window is reused. Showing phone 1 moves it from phone 0, whose
        // second stream must stop. Phone 2 never gets one.
        setMultiMode(false);
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(0))));
        QTRY_VERIFY_WITH_TIMEOUT(singleSession(0), 20000);
        QQuickWindow *shared = deviceWindow(0);
        QVERIFY(shared && shared->isVisible());
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(1))));
        QTRY_VERIFY_WITH_TIMEOUT(singleSession(1), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(0), 10000);
        QCOMPARE(deviceWindow(1), shared);
        QVERIFY(!deviceWindow(0));
        QVERIFY(!singleSession(2));
        // The shown phone again hides the shared window.
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(1))));
        // Hidden, not destroyed: `shared` is still used below for the landscape phone.
        QTRY_VERIFY(!shared->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(1), 10000);

        // Following the shared window's orientation: a landscape phone turns the grid.
        QVERIFY(m_world.grid()->property("verticalScreen").toBool());
        // With followSingleRotate, the grid's verticalScreen follows the phone shown in the shared
        // window, so the landscape phone turns it false. The three settings are put back
        // afterwards, because the world is shared by later tests.
        config()->setProperty("followSingleRotate", true);
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(kLandscape))));
        QTRY_VERIFY(shared->isVisible());
        QTRY_VERIFY(!m_world.grid()->property("verticalScreen").toBool());
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(kLandscape))));
        QTRY_VERIFY(!shared->isVisible());
        config()->setProperty("followSingleRotate", false);
        m_world.grid()->setProperty("verticalScreen", true);
        setMultiMode(true);
    }

    // A mode switch made in the settings window closes every window and its stream.
    void modeSwitchClosesAll()
    {
        setMultiMode(true);
        // The windows are opened first, and the mode is changed while the settings window is
        // visible. Per setMultiMode's note, a change made with it hidden would leave the windows
        // open.
        eval(QStringLiteral("deviceWindowManager.openSelectSingleWindows(['%1', '%2'])").arg(serial(0), serial(1)));
        QTRY_VERIFY_WITH_TIMEOUT(singleSession(0) && singleSession(1), 20000);
        QObject *settingWindow = qvariant_cast<QObject *>(eval(QStringLiteral("settingWindow")));
        QVERIFY(settingWindow);
        settingWindow->setProperty("visible", true);
        setMultiMode(false);
        settingWindow->setProperty("visible", false);
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(0) && !singleSession(1), 10000);
        QVERIFY(!deviceWindow(0) && !deviceWindow(1));
        QCOMPARE(eval(QStringLiteral("deviceWindowManager.getActiveWindowCount()")).toInt(), 0);
        // Multi mode again for the tests that follow.
        setMultiMode(true);
    }

    // A landscape phone gets the tool row; rotating swaps to the tool column.
    void landscapeAndRotate()
    {
        setMultiMode(true);
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(kLandscape))));
        QTRY_VERIFY(deviceWindow(kLandscape) && deviceWindow(kLandscape)->isVisible());
        QQuickWindow *w = deviceWindow(kLandscape);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const qreal ratio = m_world.renderer(kLandscape)->widthHeightRatio();
        // The 1280x720 phone gives a ratio above 1. Rotating expects the window to be sized for 1
        // / ratio, so a ratio of 16:9 becomes 9:16, about 0.56.
        QVERIFY(ratio > 1);
        const WindowLayout::Geometry landscape = WindowLayout::geometry(ratio, 1.14, false);
        QTRY_COMPARE(QSize(w->width(), w->height()), QSize(landscape.width, landscape.height));
        QVERIFY(!w->property("verticalScreen").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(singleSession(kLandscape), 20000);
        screenshots(w, QStringLiteral("device-window-landscape"));

        QMetaObject::invokeMethod(manager(), "rotateAllWindows");
        QTRY_VERIFY(w->property("verticalScreen").toBool());
        const WindowLayout::Geometry rotated = WindowLayout::geometry(1 / ratio, 1.14, false);
        QTRY_COMPARE(QSize(w->width(), w->height()), QSize(rotated.width, rotated.height));

        // Frameless: the window is exactly the picture.
        config()->setProperty("singleWindowFrameless", true);
        // Frameless, the window takes the geometry's device-view size exactly, and the tool bar is
        // hidden.
        QTRY_COMPARE(QSize(w->width(), w->height()), QSize(rotated.deviceViewWidth, rotated.deviceViewHeight));
        QVERIFY(!item(w, QStringLiteral("singleWindowTools"))->isVisible());
        config()->setProperty("singleWindowFrameless", false);
    }

    // The manager panel: open all, count, tile; "All windows already open" the second time.
    void managerPanel()
    {
        setMultiMode(true);
        // The first toggle creates the panel; the toggle at the end must destroy it again, leaving
        // the property null.
        QMetaObject::invokeMethod(manager(), "toggleSingleWindowManager");
        auto *panel =
            qobject_cast<QQuickWindow *>(qvariant_cast<QObject *>(manager()->property("singleWindowManager")));
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY(click(panel, item(panel, QStringLiteral("openAllButton"))));
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(singleSession(i), 20000);
        // The count waits until all three second streams exist.
        QTRY_COMPARE(item(panel, QStringLiteral("activeWindowsText"))->property("text").toString(),
                     QStringLiteral("Active Windows: 3"));
        // Opened windows are tiled half a second later.
        QObject *toast = m_world.window->findChild<QObject *>(QStringLiteral("mainToast"));
        QTRY_COMPARE(toast->property("message").toString(), QStringLiteral("Tiled 3 windows"));
        // A second "open all" with every window open only raises the toast.
        QVERIFY(click(panel, item(panel, QStringLiteral("openAllButton"))));
        QTRY_COMPARE(toast->property("message").toString(), QStringLiteral("All windows already open"));

        // Moved away, then tiled again: side by side from the top left of the free area, in number order.
        QVector<QSize> sizes;
        // Windows go to staggered spots at (300,200), (320,220) and (340,240), so tiling has to
        // move each one.
        for (int i = 0; i < kPhones; ++i) {
            deviceWindow(i)->setPosition(300 + 20 * i, 200 + 20 * i);
            sizes << deviceWindow(i)->size();
        }
        const QRect area = WindowLayout().availableAreaOf(m_world.window);
        // Expected spots come from WindowLayout::tile over the main window's free area. Index i
        // matches phone i, because the phones were numbered 1 to 3 in that order.
        const QVector<QPoint> expected = WindowLayout::tile(sizes, {area});
        QVERIFY(click(panel, item(panel, QStringLiteral("tileButton"))));
        for (int i = 0; i < kPhones; ++i)
            QTRY_COMPARE(deviceWindow(i)->position(), expected.at(i));
        QCOMPARE(expected.at(0), area.topLeft());
        screenshots(panel, QStringLiteral("single-window-manager"));
        // Closing all must end every second stream, and the panel's count must fall back to 0.
        QVERIFY(click(panel, item(panel, QStringLiteral("closeAllButton"))));
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(!singleSession(i), 10000);
        QTRY_COMPARE(item(panel, QStringLiteral("activeWindowsText"))->property("text").toString(),
                     QStringLiteral("Active Windows: 0"));
        QMetaObject::invokeMethod(manager(), "toggleSingleWindowManager");
        QTRY_VERIFY(!manager()->property("singleWindowManager").value<QObject *>());
    }

    // Three taps on the editor's picture become three points once each went
    // through; the guide's delete key takes the last one back on the phone.
    void passwordRecording()
    {
        // The editor is a child window of the main window, opened for phone 0 and sending taps
        // over that phone's control channel.
        auto *editor = m_world.window->findChild<QQuickWindow *>(QStringLiteral("passwordWindow"));
        QVERIFY(editor);
        QMetaObject::invokeMethod(m_world.window, "showPasswordWindowForDevice",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(0))));
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QQuickItem *surface = item(editor, QStringLiteral("passwordClickSurface"));
        QVERIFY(surface);
        const QList<QPointF> taps{{0.2, 0.3}, {0.5, 0.4}, {0.8, 0.5}};
        int from = controlCount(0);
        for (int i = 0; i < taps.size(); ++i) {
            QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier,
                              MainWindowWorld::at(surface, taps[i].x(), taps[i].y()));
            // Each tap must be recorded as a point with no pending action before the next click,
            // so taps reach the phone one at a time and in order.
            QTRY_COMPARE(editor->property("points").toList().size(), i + 1);
            QTRY_COMPARE(editor->property("pendingAction").toString(), QString());
        }
        // Three touch-downs must land within 0.02 of the fractions clicked on the editor's
        // picture.
        QTRY_COMPARE(touchDowns(0, from).size(), 3);
        const QList<QPointF> sent = touchDowns(0, from);
        for (int i = 0; i < taps.size(); ++i)
            QVERIFY2(near(sent[i].x(), taps[i].x(), 0.02) && near(sent[i].y(), taps[i].y(), 0.02),
                     qPrintable(QStringLiteral("tap %1 at %2,%3").arg(i).arg(sent[i].x()).arg(sent[i].y())));

        // The delete key: a tap at its centre, and the last point goes.
        from = controlCount(0);
        QQuickItem *del = item(editor, QStringLiteral("passwordDeleteKey"));
        QVERIFY(click(editor, del));
        QTRY_COMPARE(editor->property("points").toList().size(), 2);
        QTRY_COMPARE(touchDowns(0, from).size(), 1);
        const QList<QPointF> deleted = touchDowns(0, from);
        // The test expects the delete key's tap at x = 5/6 ≈ 0.833 and y = 0.72 + 0.27 × 3.5 / 4 ≈
        // 0.956 of the picture.
        QVERIFY(near(deleted[0].x(), 5.0 / 6, 0.02) && near(deleted[0].y(), 0.72 + 0.27 * 3.5 / 4, 0.02));

        // Nine points at most: the tenth click sends nothing.
        const int beforeMore = controlCount(0);
        // i runs from 2 to 8, adding seven points at y 0.2 and x from 0.2 to 0.5 in steps of 0.05,
        // which takes the count from 2 to 9.
        for (int i = 2; i < 9; ++i) {
            QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier,
                              MainWindowWorld::at(surface, 0.1 + 0.05 * i, 0.2));
            QTRY_COMPARE(editor->property("points").toList().size(), i + 1);
        }
        // Those taps have all reached the phone before the count is taken.
        QTRY_COMPARE(touchDowns(0, beforeMore).size(), 7);
        from = controlCount(0);
        // A tenth click after 300 ms must leave 9 points and no new touch-down, and must show the
        // limit toast.
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(surface, 0.5, 0.2));
        QTest::qWait(300);
        QCOMPARE(editor->property("points").toList().size(), 9);
        QVERIFY(touchDowns(0, from).isEmpty());
        QCOMPARE(editor->findChild<QObject *>(QStringLiteral("passwordToast"))->property("message").toString(),
                 QStringLiteral("Up to 9 points. Undo or clear markers first."));

        // Saving needs a name that is not only blanks.
        QQuickItem *name = item(editor, QStringLiteral("profileNameField"));
        // A name of only spaces keeps the save button disabled; a real name enables it, and saving
        // clears the dirty flag.
        name->setProperty("text", QStringLiteral("   "));
        QVERIFY(!item(editor, QStringLiteral("saveProfileButton"))->isEnabled());
        name->setProperty("text", QStringLiteral("Lock screen"));
        QVERIFY(click(editor, item(editor, QStringLiteral("saveProfileButton"))));
        auto *controller = qobject_cast<QmlDeviceController *>(m_world.device(0)->deviceControllerViewModel());
        // The saved profile must hold all 9 points, and is found by the editor's originalId.
        QTRY_COMPARE(controller->passwordProfiles().size(), 1);
        QCOMPARE(controller->passwordPoints(editor->property("originalId").toString()).size(), 9);
        QVERIFY(!editor->property("dirty").toBool());
        screenshots(editor, QStringLiteral("password-editor"));

        QVERIFY(click(editor, item(editor, QStringLiteral("setDefaultButton"))));
        QTRY_COMPARE(controller->defaultPasswordProfileName(), QStringLiteral("Lock screen"));
        QVERIFY(click(editor, item(editor, QStringLiteral("closeEditorButton"))));
        QTRY_VERIFY(!editor->isVisible());
    }

    // "Input password" of two phones' windows replays the default profile on each, in order.
    void replayDefaultProfile()
    {
        // The profile is saved through phone 0's controller with an empty id and made the default;
        // the test expects phone 1's window to replay it as well. Both windows are opened and
        // exposed before either password button is pressed.
        setMultiMode(true);
        auto *controller = qobject_cast<QmlDeviceController *>(m_world.device(0)->deviceControllerViewModel());
        const QVariantList points{QVariantList{0.3, 0.7}, QVariantList{0.6, 0.75}, QVariantList{0.45, 0.9}};
        const QString id =
            controller->savePasswordProfile(QString(), QStringLiteral("PIN"), points).value("id").toString();
        QVERIFY(controller->setDefaultPasswordProfile(id));
        for (int phone : {0, 1}) {
            QMetaObject::invokeMethod(manager(), "showWindow",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(phone))));
            QTRY_VERIFY(deviceWindow(phone) && deviceWindow(phone)->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(deviceWindow(phone)));
        }
        for (int phone : {0, 1}) {
            const int from = controlCount(phone);
            QQuickWindow *w = deviceWindow(phone);
            // The password tool may be enabled only once the window is ready, so the test waits
            // for it before clicking.
            QTRY_VERIFY(item(w, QStringLiteral("tool_password")) &&
                        item(w, QStringLiteral("tool_password"))->isEnabled());
            QVERIFY(click(w, item(w, QStringLiteral("tool_password"))));
            // The three touch-downs must arrive within 8 s, in the saved order, each within 0.02
            // of its point.
            QTRY_COMPARE_WITH_TIMEOUT(touchDowns(phone, from).size(), 3, 8000);
            const QList<QPointF> got = touchDowns(phone, from);
            for (int i = 0; i < 3; ++i) {
                const QVariantList xy = points[i].toList();
                QVERIFY(near(got[i].x(), xy[0].toDouble(), 0.02) && near(got[i].y(), xy[1].toDouble(), 0.02));
            }
        }
        // The profile is removed again after the replay.
        QVERIFY(controller->removePasswordProfile(id));
    }

    // Last: a phone dropping off adb closes its window and nothing points at it.
    void phoneLeavingClosesItsWindow()
    {
        setMultiMode(true);
        QMetaObject::invokeMethod(manager(), "showWindow",
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(1))));
        QTRY_VERIFY(deviceWindow(1) && deviceWindow(1)->isVisible());
        QPointer<QQuickWindow> w = deviceWindow(1);
        QTRY_VERIFY_WITH_TIMEOUT(singleSession(1), 20000);
        m_world.retry.reset();
        // Phone 1 drops off adb. Its window must be destroyed, its second stream must end, and the
        // manager's count must fall to 0. QtTest runs slots in declaration order, so no later test
        // uses the lost phone.
        QVERIFY(m_world.sim->setFault(1, QStringLiteral("drop-adb"), true));
        QTRY_VERIFY_WITH_TIMEOUT(!w, 20000);
        QVERIFY(!deviceWindow(1));
        QTRY_VERIFY_WITH_TIMEOUT(!singleSession(1), 10000);
        QCOMPARE(eval(QStringLiteral("deviceWindowManager.getActiveWindowCount()")).toInt(), 0);
    }
};

int main(int argc, char *argv[])
{
    // The display guard is made before the application and so outlives it. QT_QPA_PLATFORM is set
    // before QGuiApplication reads it during construction.
    testsupport::DisplayGuard display;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestDeviceWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_devicewindows.moc"
