// The running console's recordings as the user meets them: the tool bar's
// entry records and stops the selected phones, the tile and the device
// window show the red mark with the time, and a recording that ended by
// itself says why on its tile. Screenshots in the four looks.
#include "configtable.h"
#include "mainwindowworld.h"
#include "quickitems.h"
#include "recording/recordingmanager.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
constexpr int kPhones = 2;
}

class TestRecordingScreens : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;
    // Temporary folder that initTestCase writes as the RecordPath setting, so the recordings made
    // by these slots are saved inside it.
    QTemporaryDir m_folder;

    // The serial of the phone at this index, which runs from 0 to kPhones - 1; every lookup by
    // phone goes through it.
    QString serial(int phone) const { return m_world.sim->serial(phone); }
    recording::RecordingManager *recordings() const { return backend::recordings(); }
    QVariant eval(const QString &js) const { return quickitems::evaluate(m_world.window, js); }
    // Finds the item named recordingMark inside the "surface" part of the phone's tile, and may
    // return null, so callers test the pointer before reading visibility.
    QQuickItem *mark(int phone) const
    {
        return quickitems::find(MainWindowWorld::part(m_world.tile(phone), "surface"), QStringLiteral("recordingMark"));
    }
    // Gives the first non-empty "text" among the descendants of the named box inside the mark, and
    // an empty string if the box is missing or hidden, so a hidden box fails every contains()
    // check made on it.
    QString markText(QQuickItem *mark, const char *box) const
    {
        QQuickItem *b = quickitems::find(mark, QLatin1String(box));
        if (!b || !b->isVisible())
            return QString();
        for (QQuickItem *child : b->findChildren<QQuickItem *>()) {
            const QString text = child->property("text").toString();
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }
    // Asks the QML deviceWindowManager for the phone's window by serial. qobject_cast yields null
    // when nothing is returned or the result is not a QQuickWindow, as happens before the window
    // is opened.
    QQuickWindow *deviceWindow(int phone) const
    {
        return qobject_cast<QQuickWindow *>(
            qvariant_cast<QObject *>(eval(QStringLiteral("deviceWindowManager.getWindow('%1')").arg(serial(phone)))));
    }
    void clickToolBarRecord()
    {
        QQuickItem *button = quickitems::find(m_world.window->contentItem(), QStringLiteral("recordButton"));
        QVERIFY(button && button->isVisible());
        // Clicks the centre of the button, at relative position 0.5, 0.5 as mapped by
        // MainWindowWorld::at.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(button, 0.5, 0.5));
    }

private slots:
    // The order matters: the world starts with kPhones replayed phones, the record folder is set,
    // and the phones are numbered only once all of them are mirroring, which may take up to 60 s.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        QVERIFY(m_folder.isValid());
        QString error;
        QVERIFY2(m_world.start(MainWindowWorld::replayPhones(kPhones), &error), qPrintable(error));
        config::write(config::Key::RecordPath, m_folder.path());
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirroringCount(), kPhones, 60000);
        // Phone index i gets the number i + 1, so phone 0 shows 1.
        for (int i = 0; i < kPhones; ++i)
            eval(QStringLiteral("DeviceListViewModel.setNumber('%1', %2)").arg(serial(i)).arg(i + 1));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void cleanupTestCase()
    {
        // Puts the language back to English before the world stops.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    // The tool bar records the selected phone and, clicked again, stops it:
    // the mark comes and goes, and the file is there.
    void toolBarRecordsSelectedPhones()
    {
        // The tool bar records only the selected phones, so phone 0 is selected and phone 1 is
        // not.
        m_world.device(0)->setProperty("select", true);
        clickToolBarRecord();
        QTRY_VERIFY_WITH_TIMEOUT(recordings()->isRecording(serial(0)), 10000);
        QVERIFY(!recordings()->isRecording(serial(1)));
        QTRY_VERIFY(mark(0) && mark(0)->isVisible());
        QTRY_VERIFY(markText(mark(0), "recordingElapsed").contains(QStringLiteral("REC")));
        QVERIFY(mark(1) && !mark(1)->isVisible());
        // Lets the recording run for 2.5 s before it is stopped, ahead of the check that its file
        // is not empty.
        QTest::qWait(2500);
        clickToolBarRecord();
        QTRY_VERIFY_WITH_TIMEOUT(!recordings()->isRecording(serial(0)), 10000);
        QTRY_VERIFY(!mark(0)->isVisible());
        const QStringList files = recordings()->files(serial(0));
        // One start and one stop give exactly one file for phone 0.
        QCOMPARE(files.size(), 1);
        QVERIFY2(QFileInfo(files.first()).size() > 0, qPrintable(files.first()));
        // Clears the selection so the slots after this one start with no phone selected.
        m_world.device(0)->setProperty("select", false);
    }

    // Phone 1 recording, phone 2's recording ended by its session going for
    // good: both tiles in the four looks, and phone 1's device window.
    void markScreenshots()
    {
        // Set before the start below, so it applies to both recordings started here.
        recordings()->setResumeWaitMs(300);
        // Both phones are started through the manager directly rather than through the tool bar,
        // so no selection is needed.
        recordings()->start({serial(0), serial(1)});
        QTRY_VERIFY_WITH_TIMEOUT(recordings()->isRecording(serial(0)) && recordings()->isRecording(serial(1)), 10000);
        // Stopping phone 2's mirror ends its session; the manager must then report a non-empty end
        // notice for it.
        backend::mirrorManager()->stopMirror(serial(1));
        QTRY_VERIFY_WITH_TIMEOUT(!recordings()->endNotice(serial(1)).isEmpty(), 10000);
        // The tile's end-notice box must show the manager's notice text.
        QTRY_VERIFY(markText(mark(1), "recordingEndNotice").contains(recordings()->endNotice(serial(1))));
        eval(QStringLiteral("deviceWindowManager.openSelectSingleWindows(['%1'])").arg(serial(0)));
        QTRY_VERIFY_WITH_TIMEOUT(deviceWindow(0) && deviceWindow(0)->isVisible(), 10000);
        QQuickWindow *window = deviceWindow(0);
        // The window must be exposed before it can be grabbed for the screenshots.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QQuickItem *windowMark = quickitems::find(window->contentItem(), QStringLiteral("recordingMark"));
        QTRY_VERIFY(windowMark && windowMark->isVisible());
        QQuickItem *button = quickitems::find(window->contentItem(), QStringLiteral("windowRecordButton"));
        QVERIFY(button && button->isEnabled());
        QTest::qWait(1500);

        // Each entry pairs a dark flag with a language. For example, {true, "en"} gives the tag
        // "dark-en" and the file recording-tiles-dark-en.png, plus a matching recording-window
        // file.
        const QList<QPair<bool, QString>> looks = {{true, "en"}, {false, "en"}, {true, "zh_CN"}, {false, "zh_CN"}};
        for (const auto &look : looks) {
            QVERIFY(MainWindowWorld::applyLook(m_world.window, look.first, look.second));
            // Waits 700 ms after each look change before grabbing.
            QTest::qWait(700);
            const QString tag = QStringLiteral("%1-%2").arg(look.first ? "dark" : "light", look.second);
            const QString tiles = QStringLiteral(SCREENSHOT_DIR "/recording-tiles-%1.png").arg(tag);
            QVERIFY(m_world.window->grabWindow().save(tiles));
            const QString win = QStringLiteral(SCREENSHOT_DIR "/recording-window-%1.png").arg(tag);
            QVERIFY(window->grabWindow().save(win));
            qInfo().noquote() << "screenshots:" << tiles << win;
        }
        // Returns to the dark English look, which the first entry also used.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, true, QStringLiteral("en")));

        // The window's own button stops its phone's recording.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(button, 0.5, 0.5));
        QTRY_VERIFY_WITH_TIMEOUT(!recordings()->isRecording(serial(0)), 10000);
        QTRY_VERIFY(!windowMark->isVisible());
    }
};

QTEST_MAIN(TestRecordingScreens)
#include "tst_recordingscreens.moc"
