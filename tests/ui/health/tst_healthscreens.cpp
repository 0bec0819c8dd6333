// The running console's health figures and thumbnails: the tiles' overlay
// from the tool bar, the fault detection window's columns and their order,
// and the grid telling the mirror manager which tiles meet its viewport.
#include "batch/faultdetectviewmodel.h"
#include "mainwindowworld.h"

#include <QDir>

#include <QJsonObject>
#include <climits>

namespace {
constexpr int kPhones = 12;

// Returns the max_size option of the phone's most recent server_start event as a string, or an
// empty string when the phone has logged no start. The tests compare it with "320" for the
// thumbnail stream and "720" for the grid quality.
QString lastMaxSize(const testsupport::PhoneSimFixture &sim, int phone)
{
    // Only the last start counts, because a phone restarted at another quality logs a further
    // server_start event.
    const QList<QJsonObject> starts = sim.events(phone, QStringLiteral("server_start"));
    return starts.isEmpty() ? QString()
                            : starts.last()
                                  .value(QStringLiteral("options"))
                                  .toObject()
                                  .value(QStringLiteral("max_size"))
                                  .toVariant()
                                  .toString();
}
// Through the visual tree: items a Repeater made are not QObject children.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // A null root, such as an absent content item, gives null rather than a crash.
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    // The search is depth first over childItems, so the first match in that order wins when two
    // items share a name.
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

// The slots share one MainWindowWorld and run in the order written, so each depends on state left
// by earlier ones. For example, overlayScreenshots reads the overlay that toolBarShowsTheOverlay
// switched on, and tilesOutOfViewBecomeThumbnails switches it off again.
class TestHealthScreens : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    QQuickItem *gridItem() const { return m_world.gridView(); }
    // A tile meets the viewport when its rectangle, mapped into the view's coordinates, overlaps
    // the view's own rectangle. QRectF::intersects needs a real overlap, so in a 560-high view a
    // tile whose top maps to y=540 meets it, while one whose top maps to y=560 does not.
    bool tileMeetsViewport(int phone) const
    {
        QQuickItem *tile = m_world.tile(phone);
        QQuickItem *view = gridItem();
        // A phone with no tile created yet, or a missing grid, counts as out of view.
        if (!tile || !view)
            return false;
        const QRectF r(tile->mapToItem(view, QPointF(0, 0)), QSizeF(tile->width(), tile->height()));
        return r.intersects(QRectF(0, 0, view->width(), view->height()));
    }
    // The fault detection window is found by object name among the main window's descendants.
    QObject *faultWindow() const { return m_world.window->findChild<QObject *>(QStringLiteral("faultDetectWindow")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        // The options start kPhones replay phones at the default 10 fps and 720×1280.
        auto o = MainWindowWorld::replayPhones(kPhones);
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // Every later slot assumes each tile has a picture, so this waits up to 60 s for all
        // phones to be mirroring.
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirroringCount(), kPhones, 60000);
    }
    void cleanupTestCase()
    {
        // Puts the language back to English, since the look slots can leave the program in zh_CN.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    // The tool bar's entry switches the figures on every tile that shows a picture.
    void toolBarShowsTheOverlay()
    {
        // The button is looked for through the whole visual tree of the window's content.
        QQuickItem *button = findItem(m_world.window->contentItem(), QStringLiteral("healthOverlayButton"));
        QVERIFY(button);
        // The overlay must start switched off, so that the click is what proves the button works.
        QVERIFY(!backend::mirrorManager()->healthOverlay());
        // MainWindowWorld::at turns the button's centre into window coordinates for the click.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(button, 0.5, 0.5));
        QTRY_VERIFY(backend::mirrorManager()->healthOverlay());
        QQuickItem *surface = MainWindowWorld::part(m_world.tile(0), "surface");
        QVERIFY(surface);
        auto *overlay = surface->findChild<QQuickItem *>(QStringLiteral("healthOverlay"));
        QVERIFY(overlay);
        // The overlay may take up to 10 s to become visible after the setting changes.
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 10000);
        auto *text = overlay->findChild<QQuickItem *>(QStringLiteral("healthText"));
        QVERIFY(text);
        // If the check fails, the message prints the text actually shown.
        QVERIFY2(text->property("text").toString().contains(QStringLiteral("fps")),
                 qPrintable(text->property("text").toString()));
    }

    // There are four rows, dark and light in English and zh_CN. Each row carries the
    // control-status text the overlay must show in that language.
    void overlayScreenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("controlText");
        QTest::newRow("dark-en") << true << "en"
                                 << "Control up";
        QTest::newRow("light-en") << false << "en"
                                  << "Control up";
        QTest::newRow("dark-zh_CN") << true << "zh_CN" << QString::fromUtf8("控制通道正常");
        QTest::newRow("light-zh_CN") << false << "zh_CN" << QString::fromUtf8("控制通道正常");
    }
    // This slot relies on the overlay still being on from toolBarShowsTheOverlay, and it finds the
    // surface without a null check.
    void overlayScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, controlText);
        // applyLook returns false when the main window has no settings window or no config object.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        QQuickItem *surface = MainWindowWorld::part(m_world.tile(0), "surface");
        auto *text = surface->findChild<QQuickItem *>(QStringLiteral("healthText"));
        // Seeing the language's control text proves that the language switch has reached the
        // overlay.
        QTRY_VERIFY_WITH_TIMEOUT(text->property("text").toString().contains(controlText), 5000);
        // Waits 600 ms so the new look has been painted before the grab.
        QTest::qWait(600);
        // The data tag names the file, e.g. health-overlay-dark-en.png.
        const QString file =
            QStringLiteral(SCREENSHOT_DIR "/health-overlay-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(m_world.window->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;
    }

    // This slot reuses the four look rows; the controlText column is not fetched here.
    void faultWindowColumns_data() { overlayScreenshots_data(); }
    void faultWindowColumns()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        auto *window = qobject_cast<QQuickWindow *>(faultWindow());
        QVERIFY(window);
        // The window is shown for each row and hidden at the end, so the next row and
        // headingSortsTheTable start from a hidden window.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *model = qvariant_cast<FaultDetectViewModel *>(window->property("viewModel"));
        QVERIFY(model);
        // Refreshing the device list makes the rows cover every phone now listed.
        model->updateDeviceList();
        QCOMPARE(model->rowCount(), kPhones);
        // Every mirrored phone has its figures in the table.
        for (int row = 0; row < kPhones; ++row)
            QVERIFY(model->data(model->index(row), FaultDetectViewModel::HealthValidRole).toBool());
        QTest::qWait(600);
        const QString file =
            QStringLiteral(SCREENSHOT_DIR "/fault-health-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(window->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;
        // Hides the window again for the next row.
        window->hide();
    }

    // A click on a heading sorts by it, a second click the other way round.
    void headingSortsTheTable()
    {
        // The result is not checked here. The English dark look is only the setting under which
        // the sort is observed.
        MainWindowWorld::applyLook(m_world.window, true, QStringLiteral("en"));
        auto *window = qobject_cast<QQuickWindow *>(faultWindow());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *model = qvariant_cast<FaultDetectViewModel *>(window->property("viewModel"));
        model->updateDeviceList();
        auto *heading = window->findChild<QQuickItem *>(QStringLiteral("heading_deviceNumber"));
        QVERIFY(heading);
        // Rows with a problem first, each part in the heading's order.
        const auto ordered = [&](bool descending) {
            // lastProblem starts at 1, so a first row of either kind passes. lastNumber starts at
            // the extreme value, so the first number of each group passes. For an ascending sort,
            // the rows (1,5), (1,9), (0,2), (0,7) pass, because the drop to problem 0 resets
            // lastNumber to INT_MIN. A row (1,3) after (0,7) fails, because the problem value
            // rises.
            int lastProblem = 1, lastNumber = descending ? INT_MAX : INT_MIN;
            for (int row = 0; row < model->rowCount(); ++row) {
                const int problem = model->data(model->index(row), FaultDetectViewModel::ProblemRole).toBool() ? 1 : 0;
                const int number = model->data(model->index(row), FaultDetectViewModel::DeviceNumberRole).toInt();
                if (problem > lastProblem)
                    return false;
                if (problem < lastProblem)
                    lastNumber = descending ? INT_MAX : INT_MIN;
                // Equal numbers inside one group pass. Only a step the wrong way fails.
                if (descending ? number > lastNumber : number < lastNumber)
                    return false;
                lastProblem = problem;
                lastNumber = number;
            }
            return true;
        };
        // The heading is clicked at 30% of its width and half its height.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(heading, 0.3, 0.5));
        // The first click sorts by deviceNumber in ascending order.
        QTRY_COMPARE(model->sortColumn(), QStringLiteral("deviceNumber"));
        QVERIFY(!model->sortDescending());
        QVERIFY(ordered(false));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(heading, 0.3, 0.5));
        // The second click on the same heading turns the order to descending.
        QTRY_VERIFY(model->sortDescending());
        QVERIFY(ordered(true));
        window->hide();
    }

    // With the setting on, the grid's own report of its viewport decides: the
    // phones whose tiles lie below it get the thumbnail stream, the others keep theirs.
    void tilesOutOfViewBecomeThumbnails()
    {
        // Switches off the overlay that toolBarShowsTheOverlay left on.
        backend::mirrorManager()->setHealthOverlay(false);
        // A small window: some tiles lie below the viewport.
        m_world.window->resize(900, 560);
        // Gives the grid 500 ms to lay its tiles out at the new size before they are sorted into
        // groups.
        QTest::qWait(500);
        QList<int> inView, outOfView;
        for (int i = 0; i < kPhones; ++i)
            (tileMeetsViewport(i) ? inView : outOfView) << i;
        // Without tiles on both sides of the viewport edge, the checks below would prove nothing.
        QVERIFY2(!inView.isEmpty() && !outOfView.isEmpty(), "the grid must be taller than its viewport");
        backend::mirrorManager()->setLowerQualityOutOfView(true);
        for (int i : outOfView)
            QTRY_VERIFY_WITH_TIMEOUT(backend::mirrorManager()->isThumbnail(m_world.sim->serial(i)), 60000);
        for (int i : outOfView)
            QCOMPARE(lastMaxSize(*m_world.sim, i), QStringLiteral("320"));
        for (int i : inView) {
            QVERIFY(!backend::mirrorManager()->isThumbnail(m_world.sim->serial(i)));
            // Phones in view are never restarted, so their last start still carries 720.
            QCOMPARE(lastMaxSize(*m_world.sim, i), QStringLiteral("720"));
        }
        // Scrolled to the end, the last tile comes back at the grid quality,
        // and keeps a picture on its way there.
        QQuickItem *view = gridItem();
        // Scrolls to the end, since contentY = contentHeight − height puts the bottom of the
        // content at the bottom of the view.
        view->setProperty("contentY", view->property("contentHeight").toReal() - view->height());
        // The value -1 means no formerly hidden tile has reached the viewport yet.
        int last = -1;
        // The lambda is called inside QTRY_VERIFY, so it runs again at each poll. Because
        // outOfView is in ascending order, last ends as the highest-numbered hidden phone that now
        // meets the viewport.
        QTRY_VERIFY([&] {
            for (int i : outOfView) {
                if (tileMeetsViewport(i))
                    last = i;
            }
            return last >= 0;
        }());
        QQuickItem *surface = MainWindowWorld::part(m_world.tile(last), "surface");
        QVERIFY(surface);
        auto *mark = surface->findChild<QQuickItem *>(QStringLiteral("thumbnailMark"));
        QVERIFY(mark);
        // Right after the scroll, the tile is still fed by the thumbnail stream, so the mark must
        // be showing.
        QVERIFY(mark->isVisible());
        const QString file = QStringLiteral(SCREENSHOT_DIR "/thumbnail-mark.png");
        QVERIFY(m_world.window->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;
        const QString lastSerial = m_world.sim->serial(last);
        // The tile counts as back only once the phone is mirroring and no longer a thumbnail,
        // within 30 s.
        QTRY_VERIFY_WITH_TIMEOUT(backend::mirrorManager()->isMirroring(lastSerial) &&
                                     !backend::mirrorManager()->isThumbnail(lastSerial),
                                 30000);
        QCOMPARE(lastMaxSize(*m_world.sim, last), QStringLiteral("720"));
        // The mark must disappear once the stream is at grid quality again.
        QVERIFY(!mark->isVisible());
        // Switches the setting back off so it does not outlast this slot.
        backend::mirrorManager()->setLowerQualityOutOfView(false);
    }
};

// QTEST_MAIN provides main, which creates the application object and runs every slot in
// declaration order.
QTEST_MAIN(TestHealthScreens)
#include "tst_healthscreens.moc"
