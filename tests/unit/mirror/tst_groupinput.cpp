// Group input held for a target between the two sessions of its quality
// restart: what reaches the new session is what the host did, in order, even
// after the host's own event objects and strings are gone; a restart that does
// not come back drops it; a target holds at most kMaxHeld events.
#include "mirror/groupinput.h"
#include "session/idevice.h"

#include <QMouseEvent>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
// A target's new session: records what it is asked to do.
class RecordingSession : public qsc::IDevice
{
public:
    QStringList calls;

    // Records the event's position together with the frame size passed in, so each line shows both
    // the coordinates and which picture size the touch was meant for; the third size is ignored.
    void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &) override
    {
        calls << QStringLiteral("touch %1,%2 on %3x%4")
                     .arg(from->localPos().x())
                     .arg(from->localPos().y())
                     .arg(frameSize.width())
                     .arg(frameSize.height());
    }
    // Back, home and text are the only other kinds recorded; every other override below does
    // nothing, so input of any other kind leaves no trace in calls.
    void postGoBack() override { calls << QStringLiteral("back"); }
    void postGoHome() override { calls << QStringLiteral("home"); }
    void postTextInput(const QString &text) override { calls << QStringLiteral("text ") + text; }

    void setUserData(void *) override {}
    void *getUserData() override { return nullptr; }
    void registerDeviceObserver(qsc::DeviceObserver *) override {}
    void deRegisterDeviceObserver(qsc::DeviceObserver *) override {}
    bool connectDevice() override { return true; }
    void disconnectDevice() override {}
    void wheelEvent(const QWheelEvent *, const QSize &, const QSize &) override {}
    void keyEvent(const QKeyEvent *, const QSize &, const QSize &) override {}
    void postGoMenu() override {}
    void postAppSwitch() override {}
    void postPower() override {}
    void postVolumeUp() override {}
    void postVolumeDown() override {}
    void postCopy() override {}
    void postCut() override {}
    void setDisplayPower(bool) override {}
    void expandNotificationPanel() override {}
    void expandSettingsPanel() override {}
    void collapsePanel() override {}
    void rotateDevice() override {}
    void startApp(const QString &) override {}
    void resizeDisplay(const QSize &) override {}
    void postBackOrScreenOn(bool) override {}
    void requestDeviceClipboard() override {}
    void requestAppList(unsigned int) override {}
    void requestAppIcon(unsigned int, const QString &) override {}
    void setDeviceClipboard(bool) override {}
    void clipboardPaste() override {}
    void pushFileRequest(const QString &, const QString &) override {}
    void installApkRequest(const QString &) override {}
    void screenshot() override {}
    void showTouch(bool) override {}
    void setCameraTorch(bool) override {}
    void cameraZoomIn() override {}
    void cameraZoomOut() override {}
    bool isReversePort(quint16) override { return false; }
    // getSerial returns a reference, so it hands out the member m_serial rather than a temporary
    // string.
    const QString &getSerial() override { return m_serial; }
    bool isCameraMode() const override { return false; }
    bool isFlexDisplay() const override { return false; }
    void updateScript(const QString &) override {}
    bool isCurrentCustomKeymap() override { return false; }
    qsc::StreamTotals takeStreamTotals() override { return {}; }

private:
    QString m_serial = QStringLiteral("target");
};

// What the host does; `typed` is the host's own string, alive until the release.
using HostActions = std::function<void(GroupInput &, QString &typed)>;

// A tap whose event object is gone once the host's call returns.
void tapAt(GroupInput &input, QPointF at)
{
    // The event lives only until tapAt returns, so GroupInput must keep what it needs from it; a
    // held pointer would be read after the object is destroyed.
    auto press = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton,
                                               Qt::NoModifier);
    // The host's view here is 360x640, yet the row expects the session to record 90,160 on
    // 1080x1920: the position is unchanged and the frame size is the target's, taken from the size
    // callback.
    input.mouseEvent(press.get(), QSize(), QSize(360, 640));
}
} // namespace

// Registers the std::function type with Qt's metatype system so addColumn and QFETCH can carry it
// through the data table.
Q_DECLARE_METATYPE(HostActions)

class TestGroupInput : public QObject
{
    Q_OBJECT

private slots:
    void heldInputReachesTheNewSession_data()
    {
        // Each row gives what the host does, whether the target's restart completes, and the exact
        // calls the new session must record, in order.
        QTest::addColumn<HostActions>("host");
        QTest::addColumn<bool>("comesBack");
        QTest::addColumn<QStringList>("delivered");

        QTest::newRow("text, though the host's string changed since")
            << HostActions([](GroupInput &input, QString &typed) {
                   typed = QStringLiteral("hello");
                   input.postTextInput(typed);
                   // Overwriting the host's string after the call makes the row fail unless
                   // GroupInput kept its own copy of "hello".
                   typed = QStringLiteral("changed");
               })
            << true << QStringList{QStringLiteral("text hello")};
        QTest::newRow("a touch whose event is gone, mapped to the target's picture")
            << HostActions([](GroupInput &input, QString &) { tapAt(input, QPointF(90, 160)); }) << true
            << QStringList{QStringLiteral("touch 90,160 on 1080x1920")};
        QTest::newRow("kinds mixed, in the host's order")
            << HostActions([](GroupInput &input, QString &) {
                   input.postGoBack();
                   tapAt(input, QPointF(1, 2));
                   input.postTextInput(QStringLiteral("x"));
                   input.postGoHome();
               })
            << true
            << QStringList{QStringLiteral("back"), QStringLiteral("touch 1,2 on 1080x1920"), QStringLiteral("text x"),
                           QStringLiteral("home")};
        // The back press is held, but the restart is then released with no session, so the later
        // release must find nothing left for the target.
        QTest::newRow("restart that does not come back: dropped")
            << HostActions([](GroupInput &input, QString &) { input.postGoBack(); }) << false << QStringList{};
        // Exactly kMaxHeld back presses fill the hold; the home press is one past the limit and
        // must not be delivered, so the expected list holds only kMaxHeld "back" entries.
        QTest::newRow("beyond the limit: dropped") << HostActions([](GroupInput &input, QString &) {
            for (int i = 0; i < GroupInput::kMaxHeld; ++i)
                input.postGoBack();
            input.postGoHome();
        }) << true << QStringList(QVector<QString>(GroupInput::kMaxHeld, QStringLiteral("back")).toList());
    }

    void heldInputReachesTheNewSession()
    {
        QFETCH(HostActions, host);
        QFETCH(bool, comesBack);
        QFETCH(QStringList, delivered);
        const QString target = QStringLiteral("target");
        // While this is true, the second callback reports the target as switching, so the host's
        // actions are held rather than sent on.
        bool switching = true;
        // Callbacks in order: the list of targets (only this one), whether a target is switching
        // (the flag above), every target's picture size (1080x1920), and one returning 0.
        GroupInput input({[&] { return QStringList{target}; }, [&](const QString &) { return switching; },
                          [](const QString &) { return QSize(1080, 1920); }, [] { return 0; }});
        QString typed;
        host(input, typed);
        // Cleared before any release, so the target is no longer seen as switching once its held
        // input is handed over.
        switching = false;
        RecordingSession session;
        // A release with a null session stands for a restart that never came back; the release
        // that follows must then find nothing held.
        if (!comesBack)
            input.releaseHeld(target, nullptr); // nothing of it may reach a later session
        input.releaseHeld(target, &session);
        QCOMPARE(session.calls, delivered);
    }
};

QTEST_GUILESS_MAIN(TestGroupInput)
#include "tst_groupinput.moc"
