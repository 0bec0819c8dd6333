// The console as a new user first meets it, through the real adb: with no phone
// the grid says how to connect one; two phones that have not allowed this
// computer get the grid's and their tiles' words on what the phone's screen
// asks; allowed, they go live in tiles that use the window's width. In both
// languages, with screenshots at two window sizes in the four looks.
#include "displayguard.h"
#include "mainwindowworld.h"
#include "quickitems.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlProperty>

namespace {
constexpr int kPhones = 2;
const QSize kSizes[] = {QSize(1280, 800), QSize(1920, 1080)};
} // namespace

class TestFirstContact : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    QQuickItem *item(const char *name) const { return quickitems::find(m_world.window, QLatin1String(name)); }
    QString text(QQuickItem *i) const { return i ? i->property("text").toString() : QString(); }
    QQuickItem *guide() const { return qvariant_cast<QQuickItem *>(m_world.grid()->property("emptyGuide")); }
    QQuickItem *card() const { return quickitems::find(guide(), QStringLiteral("emptyGridGuide")); }
    // The texts the guide shows, in order, as the user reads them.
    QStringList shownSteps() const
    {
        QList<QPair<qreal, QString>> found;
        for (QQuickItem *step : quickitems::findVisible(card(), QStringLiteral("emptyGridStep")))
            found << qMakePair(step->y(), text(step));
        std::sort(found.begin(), found.end());
        QStringList out;
        for (const auto &f : found)
            out << f.second;
        return out;
    }
    // A shown item lies inside the grid, whole.
    bool insideGrid(QQuickItem *i) const
    {
        QQuickItem *grid = m_world.gridView();
        const QRectF r = i->mapRectToItem(grid, QRectF(0, 0, i->width(), i->height()));
        return r.width() > 0 && r.height() > 0 && QRectF(0, 0, grid->width(), grid->height()).contains(r);
    }
    bool setLanguage(const QString &language)
    {
        backend::languageManage()->setCurrentLanguage(language);
        QTest::qWait(50);
        return text(item("sidebar_scanWifi")) ==
               (language == QLatin1String("en") ? QStringLiteral("Scan wifi") : QString::fromUtf8("扫描无线"));
    }
    void resizeWindow(const QSize &size)
    {
        m_world.window->setPosition(0, 0);
        m_world.window->resize(size);
        QTRY_COMPARE(m_world.window->size(), size);
        QTRY_VERIFY(m_world.gridView()->width() > size.width() / 2);
        QTest::qWait(200);
    }

    void looks_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        for (const QSize &size : kSizes) {
            for (bool dark : {true, false}) {
                for (const char *language : {"en", "zh_CN"}) {
                    QTest::addRow("%dx%d-%s-%s", size.width(), size.height(), dark ? "dark" : "light", language)
                        << size << dark << QString::fromLatin1(language);
                }
            }
        }
    }
    // One screenshot per look, and what every look must keep: the sidebar's
    // labels in one type size, none cut, and the guide (when shown) whole in the grid.
    void shoot(const char *phase)
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        // A language switch re-evaluates the window's size binding: size it last.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        QVERIFY(setLanguage(language));
        resizeWindow(size);
        QTest::mouseMove(m_world.window, MainWindowWorld::at(item("devicesCountText"), 0.5, 0.5));
        QTest::qWait(400);

        QList<QQuickItem *> labels;
        for (QQuickItem *i :
             quickitems::findVisible(quickitems::visualRoot(m_world.window), QStringLiteral("sidebarLabel")))
            labels << i;
        QCOMPARE(labels.size(), 10);
        const QFont first = labels.first()->property("font").value<QFont>();
        for (QQuickItem *label : labels) {
            const QFont font = label->property("font").value<QFont>();
            QVERIFY2(font.pixelSize() == first.pixelSize() && font.pointSizeF() == first.pointSizeF(),
                     qPrintable(text(label)));
            // Wrapped, never cut: the laid-out text fits the label, and the label its button.
            QVERIFY2(label->property("contentWidth").toReal() <= label->width() + 0.5, qPrintable(text(label)));
            QQuickItem *button = label->parentItem();
            QVERIFY(button);
            QVERIFY2(label->property("contentHeight").toReal() <= button->height(), qPrintable(text(label)));
        }
        if (guide()->isVisible())
            QVERIFY(insideGrid(card()));

        const QString file = QStringLiteral(SCREENSHOT_DIR "/firstcontact-%1-%2.png")
                                 .arg(QLatin1String(phase), QString::fromLatin1(QTest::currentDataTag()));
        const QImage shot = m_world.window->grabWindow();
        QCOMPARE(shot.size() / shot.devicePixelRatio(), size);
        QVERIFY(shot.save(file));
        qInfo().noquote() << "screenshot:" << file;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        // The phones exist but adb is not told of them yet: no phone at all.
        auto o = MainWindowWorld::replayPhones(kPhones);
        o.faults = QStringList{QStringLiteral("unauthorized")};
        o.connectPhones = false;
        QString error;
        QVERIFY2(m_world.start(o, &error, 0), qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    void noPhoneSaysHowToConnect_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("usbDebugging");
        QTest::addColumn<QString>("allow");
        QTest::newRow("en") << "en"
                            << "No phone is connected"
                            << "USB debugging"
                            << "Allow USB debugging?";
        QTest::newRow("zh_CN") << "zh_CN" << QString::fromUtf8("没有连接手机") << QString::fromUtf8("USB 调试")
                               << QString::fromUtf8("允许 USB 调试吗？");
    }
    void noPhoneSaysHowToConnect()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, usbDebugging);
        QFETCH(QString, allow);
        QVERIFY(setLanguage(language));
        resizeWindow(kSizes[0]);
        QCOMPARE(backend::sharedModel()->rowCount(), 0);
        QVERIFY(guide() && card());
        QTRY_VERIFY(guide()->isVisible() && card()->isVisible());
        QVERIFY(insideGrid(card()));
        QCOMPARE(text(item("emptyGridTitle")), title);
        const QStringList steps = shownSteps();
        QCOMPARE(steps.size(), 3);
        QVERIFY2(steps[0].contains(usbDebugging), qPrintable(steps[0]));
        QVERIFY2(steps[1].contains(allow), qPrintable(steps[1]));
        // The Wi-Fi step names the sidebar's button as this language labels it.
        const QString scanWifi = text(item("sidebar_scanWifi"));
        QVERIFY2(steps[2].contains(QLatin1Char('"') + scanWifi + QLatin1Char('"')) ||
                     steps[2].contains(QString::fromUtf8("“") + scanWifi + QString::fromUtf8("”")),
                 qPrintable(steps[2]));
        QVERIFY2(text(item("emptyGridGuideWhere")).contains(QStringLiteral("README")),
                 qPrintable(text(item("emptyGridGuideWhere"))));
        QVERIFY(!item("emptyGridCounts")->isVisible());
    }

    void noPhoneLooks_data() { looks_data(); }
    void noPhoneLooks() { shoot("nophone"); }

    // The phones are plugged in but have not allowed this computer.
    void phonesArriveUnauthorized()
    {
        for (int i = 0; i < kPhones; ++i)
            m_world.sim->adb({QStringLiteral("connect"), m_world.sim->serial(i)});
        for (int i = 0; i < kPhones; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(m_world.device(i), 20000);
            QTRY_COMPARE_WITH_TIMEOUT(m_world.device(i)->deviceState(), int(QmlDevice::Unauthorized), 20000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_world.tiles().size(), kPhones, 5000);
    }

    void unauthorizedSaysWhatThePhoneAsks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("allow");
        QTest::addColumn<QString>("line");
        QTest::newRow("en") << "en"
                            << "No phone can be used yet"
                            << "Unauthorized: 2, offline: 0"
                            << "Allow USB debugging?"
                            << "Allow USB debugging on the phone's screen";
        QTest::newRow("zh_CN") << "zh_CN" << QString::fromUtf8("还没有可用的手机")
                               << QString::fromUtf8("未授权: 2，离线: 0") << QString::fromUtf8("允许 USB 调试吗？")
                               << QString::fromUtf8("请在手机屏幕上允许 USB 调试");
    }
    void unauthorizedSaysWhatThePhoneAsks()
    {
        QFETCH(QString, language);
        QFETCH(QString, title);
        QFETCH(QString, counts);
        QFETCH(QString, allow);
        QFETCH(QString, line);
        QVERIFY(setLanguage(language));
        resizeWindow(kSizes[0]);
        QTRY_VERIFY(card()->isVisible());
        QCOMPARE(text(item("emptyGridTitle")), title);
        QCOMPARE(text(item("emptyGridCounts")), counts);
        const QStringList steps = shownSteps();
        QCOMPARE(steps.size(), 1); // nothing about offline phones: there are none
        QVERIFY2(steps[0].contains(allow), qPrintable(steps[0]));
        QVERIFY(insideGrid(card()));

        const QList<QQuickItem *> tiles = m_world.tiles();
        QCOMPARE(tiles.size(), kPhones);
        for (QQuickItem *tile : tiles) {
            // The guide sits in the free space: it covers no tile.
            const QRectF t = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height()));
            QVERIFY(!card()->mapRectToScene(QRectF(0, 0, card()->width(), card()->height())).intersects(t));
            QQuickItem *hint = MainWindowWorld::part(tile, "stateHint");
            QVERIFY(hint && hint->isVisible());
            auto *label = qvariant_cast<QQuickItem *>(hint->property("label"));
            QCOMPARE(text(label), line);
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(text(label)));
            QVERIFY(insideGrid(hint));
            QVERIFY2(hint->property("tip").toString().contains(allow), qPrintable(hint->property("tip").toString()));
        }

        // Pointing at a tile shows the longer words.
        QQuickItem *tile = tiles.first();
        QQuickItem *hint = MainWindowWorld::part(tile, "stateHint");
        QObject *tip = hint->findChild<QObject *>(QStringLiteral("tileStateTip")); // a popup: no visual child
        QVERIFY(tip);
        QTest::mouseMove(m_world.window, MainWindowWorld::at(tile, 0.5, 0.3));
        QTest::mouseMove(m_world.window, MainWindowWorld::at(tile, 0.5, 0.35));
        QTRY_VERIFY_WITH_TIMEOUT(tip->property("opened").toBool(), 5000);
        QCOMPARE(tip->property("text").toString(), hint->property("tip").toString());
        QTest::mouseMove(m_world.window, MainWindowWorld::at(item("batchPanel"), 0.5, 0.5));
        QTRY_VERIFY(!tip->property("visible").toBool());
    }

    void unauthorizedLooks_data() { looks_data(); }
    void unauthorizedLooks() { shoot("unauthorized"); }

    // The user allows the computer on both phones: the words go, the phones go live.
    void allowedPhonesGoLive()
    {
        QVERIFY(m_world.sim->setFault(-1, QStringLiteral("unauthorized"), false));
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_world.device(i)->deviceState() != int(QmlDevice::Unauthorized), 20000);
        QTRY_VERIFY(!guide()->isVisible());
        for (QQuickItem *tile : m_world.tiles())
            QVERIFY(!MainWindowWorld::part(tile, "stateHint")->isVisible());
        m_world.startMirrors();
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirroringCount(), kPhones, 30000);
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_world.renderer(i)->frameSize().isValid(), 15000);
    }

    // Two phones take the room the window gives them, and show their names whole.
    void tilesUseTheWindow_data()
    {
        QTest::addColumn<QSize>("size");
        for (const QSize &size : kSizes)
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }
    void tilesUseTheWindow()
    {
        QFETCH(QSize, size);
        QVERIFY(setLanguage(QStringLiteral("en")));
        resizeWindow(size);
        QQuickItem *grid = m_world.gridView();
        const QList<QQuickItem *> tiles = m_world.tiles();
        QCOMPARE(tiles.size(), kPhones);
        qreal right = 0, bottom = 0;
        for (QQuickItem *tile : tiles) {
            const QRectF r = tile->mapRectToItem(grid, QRectF(0, 0, tile->width(), tile->height()));
            right = qMax(right, r.right());
            bottom = qMax(bottom, r.bottom());
            QQuickItem *name = quickitems::find(tile, QStringLiteral("tileName"));
            QVERIFY(name);
            QVERIFY2(!name->property("truncated").toBool(), qPrintable(text(name)));
        }
        // Grown until the row meets the grid's right or the tiles its foot
        // (the cell spacing aside), and every tile still on screen.
        const qreal scale = m_world.grid()->property("drawScale").toReal();
        QVERIFY2(right >= grid->width() - 12 || bottom >= grid->height() - 12 || scale >= 1.8,
                 qPrintable(QStringLiteral("tiles end at %1,%2 of %3x%4")
                                .arg(right)
                                .arg(bottom)
                                .arg(grid->width())
                                .arg(grid->height())));
        QVERIFY(bottom <= grid->height());
        QVERIFY(scale >= m_world.grid()->property("scaleRatio").toReal());
    }

    void liveLooks_data() { looks_data(); }
    void liveLooks() { shoot("live"); }
};

int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestFirstContact test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firstcontact.moc"
