// The main window as an operator meets it: eight simulated phones behind the
// real adb, live in the grid; clicks, host-control swipes and dropped files
// reach the phones; screenshots in both themes and both languages.
#include "displayguard.h"
#include "mainwindowworld.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlExpression>
#include <QStandardItemModel>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {
constexpr int kPhones = 8;

// Inclusive absolute tolerance: near(0.26, 0.25, 0.03) holds because |0.26 - 0.25| = 0.01 ≤ 0.03,
// while near(0.29, 0.25, 0.03) fails at 0.04.
bool near(double value, double expected, double tolerance) { return qAbs(value - expected) <= tolerance; }
}

// QtTest runs the private slots once each, in declaration order, against the one shared m_world,
// so selection, host control, language and look left by one slot are what the next one starts
// from; several slots reset what they change for that reason.
class TestMainWindow : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    QObject *config() const
    {
        return qvariant_cast<QObject *>(m_world.window->property("config"));
    }

    // Waits for a touch on `phone` with the given action at fractions of the phone's own frame.
    bool waitTouch(int phone, int action, double fx, double fy, QJsonObject *found = nullptr)
    {
        // The predicate accepts only an "inject_touch" control message with the wanted action and
        // compares the touch as fractions of the width and height the phone itself reported, so
        // the check holds whatever resolution each phone has; e.g. x=180, y=960 on a 720x1280
        // frame gives 0.25, 0.75. The wait gives up after 8000 ms and fills `found` with the
        // matching event.
        return m_world.sim->waitForEvent(phone, QStringLiteral("control"), [=](const QJsonObject &e) {
            if (e.value(QStringLiteral("msg")).toString() != QLatin1String("inject_touch")
                    || e.value(QStringLiteral("action")).toInt() != action)
                return false;
            // A message without a width or height reads as 0 here and is rejected by the w > 0 &&
            // h > 0 guard rather than divided by.
            const double w = e.value(QStringLiteral("width")).toDouble();
            const double h = e.value(QStringLiteral("height")).toDouble();
            return w > 0 && h > 0 && near(e.value(QStringLiteral("x")).toDouble() / w, fx, 0.03)
                    && near(e.value(QStringLiteral("y")).toDouble() / h, fy, 0.03);
        }, 8000, found);
    }

    // Evaluates with the window's QML context and the window as scope, so both context properties
    // and the window's own members are reachable by name; an error is only printed, and the caller
    // goes on with whatever value came back.
    QVariant eval(const QString &js) const
    {
        QQmlExpression expr(qmlContext(m_world.window), m_world.window, js);
        const QVariant v = expr.evaluate();
        if (expr.hasError())
            qWarning() << expr.error().toString();
        return v;
    }
    // Looks the popup up by objectName anywhere below the window; gives null if no such object
    // exists.
    QObject *popup(const char *name) const { return m_world.window->findChild<QObject *>(QLatin1String(name)); }
    // Types into a popup's field and presses its Ok button, as a user would.
    void typeAndAccept(const char *popupName, const QString &text)
    {
        // QVERIFY and QTRY_VERIFY return only from this helper, so a failed step ends the typing
        // here and the calling test carries on to its own checks.
        QObject *p = popup(popupName);
        QVERIFY(p);
        // The popup opens asynchronously after the QML call that shows it; typing before it is
        // open would hit a field that is not yet shown.
        QTRY_VERIFY(p->property("opened").toBool());
        auto *field = p->findChild<QQuickItem *>(QStringLiteral("inputField"));
        QVERIFY(field);
        // The text is set directly instead of by key events, which still lets the popup's own
        // validation decide whether Ok is enabled.
        field->setProperty("text", text);
        auto *ok = p->findChild<QQuickItem *>(QStringLiteral("okButton"));
        // An Ok button that stays disabled means the popup refused the text; the check stops here
        // before a click that would do nothing.
        QVERIFY(ok && ok->isEnabled());
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(ok, 0.5, 0.5));
        // The popup closing is the sign that Ok was accepted and its action ran.
        QTRY_VERIFY(!p->property("opened").toBool());
    }
    QStandardItemModel *groups() const
    {
        // Null when GroupViewModel.listModel is missing or is not a QStandardItemModel;
        // groupIdNamed then finds nothing.
        return qobject_cast<QStandardItemModel *>(qvariant_cast<QObject *>(eval(QStringLiteral("GroupViewModel.listModel"))));
    }
    int groupIdNamed(const QString &name) const
    {
        QStandardItemModel *m = groups();
        // The `m &&` in the loop condition makes a null model behave like an empty one.
        for (int row = 0; m && row < m->rowCount(); ++row) {
            // A row matches on either its Qt::UserRole + 2 data or its display text; the group id
            // is read from Qt::UserRole + 1.
            if (m->item(row)->data(Qt::UserRole + 2).toString() == name || m->item(row)->text() == name)
                return m->item(row)->data(Qt::UserRole + 1).toInt();
        }
        // 0 means "no such group": groupPopups waits for a value above 0 after adding and for 0
        // after deleting.
        return 0;
    }
    QString toastText() const
    {
        QObject *t = m_world.window->findChild<QObject *>(QStringLiteral("mainToast"));
        // Empty when the window has no "mainToast" object, so text comparisons fail instead of
        // dereferencing null.
        return t ? t->property("message").toString() : QString();
    }

private slots:
    void initTestCase()
    {
        // Without an X display the xcb platform forced in main cannot start, so the run stops here
        // with a readable reason.
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        auto o = MainWindowWorld::replayPhones(kPhones);
        // Phones 1 to 3 get their own sizes and phone 0 keeps the default one;
        // hostSwipeReachesSelectedPhones checks each phone's touches against exactly these sizes.
        o.perPhone[1].size = QSize(1080, 2340);
        o.perPhone[2].size = QSize(1080, 1920);
        o.perPhone[3].size = QSize(480, 854);
        QString error;
        // `error` is filled by start() and becomes the failure message if the world does not come
        // up.
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        // SCREENSHOT_DIR is a build-time path; the directory must exist before any
        // grabWindow().save() in the later slots can write into it.
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    void cleanupTestCase()
    {
        // The screenshot slots switch the language; this puts it back to English before the world
        // is stopped.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    void everyPhoneIsLive()
    {
        // Three waits in order: every phone mirroring (up to 30 s), then one tile per phone in the
        // grid, then a decoded frame on every renderer.
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirroringCount(), kPhones, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_world.tiles().size(), kPhones, 5000);
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(m_world.renderer(i)->frameSize().isValid(), 15000);
        // Gives the tiles time to paint their first frames before the window is grabbed.
        QTest::qWait(1000);
        const QImage shot = m_world.window->grabWindow();
        // The grab is in device pixels while item geometry is in scene units, so each surface's
        // rectangle is scaled by the ratio; with ratio 2 a surface at (10, 20) of 100x200 becomes
        // pixels (20, 40) of 200x400.
        const qreal dpr = shot.devicePixelRatio();
        for (int i = 0; i < kPhones; ++i) {
            QQuickItem *surface = MainWindowWorld::part(m_world.tile(i), "surface");
            QVERIFY(surface);
            QVERIFY2(surface->property("rendererVisible").toBool(), qPrintable(QStringLiteral("phone %1").arg(i)));
            const QRectF r(surface->mapToScene(QPointF(0, 0)), QSizeF(surface->width(), surface->height()));
            const QRect px((r.topLeft() * dpr).toPoint(), (r.size() * dpr).toSize());
            // A failure names the phone whose tile area looks blank in the grab.
            QVERIFY2(greySpread(shot, px) > 40, qPrintable(QStringLiteral("tile of phone %1 is blank").arg(i)));
        }
        auto *status = m_world.window->findChild<QQuickItem *>(QStringLiteral("mirroredCountText"));
        QVERIFY(status);
        // Expects the status text for all eight phones, matching kPhones.
        QCOMPARE(status->property("text").toString(), QStringLiteral("Mirrored: %1").arg(kPhones));
    }

    void screenshots_data()
    {
        // One row per look: theme, language, and the device-count text that must appear in that
        // language before the shot.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("devicesText");
        QTest::newRow("dark-en") << true << "en" << "Devices: 8";
        QTest::newRow("light-en") << false << "en" << "Devices: 8";
        QTest::newRow("dark-zh_CN") << true << "zh_CN" << QString::fromUtf8("设备: 8");
        QTest::newRow("light-zh_CN") << false << "zh_CN" << QString::fromUtf8("设备: 8");
    }
    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, devicesText);
        // applyLook returns false if the theme or language could not be set, which fails the row
        // before any shot is taken.
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        auto *status = m_world.window->findChild<QQuickItem *>(QStringLiteral("devicesCountText"));
        // Waiting for the translated count proves the language switch has reached the status bar.
        QTRY_COMPARE(status->property("text").toString(), devicesText);
        QTest::qWait(600);
        // The data tag names the file, e.g. mainwindow-8-dark-en.png for the first row.
        const QString file = QStringLiteral(SCREENSHOT_DIR "/mainwindow-8-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(m_world.window->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;
    }

    void clickReachesPhoneAtMappedPoint()
    {
        QQuickItem *surface = MainWindowWorld::part(m_world.tile(0), "surface");
        QVERIFY(surface);
        // A click at 25% across and 75% down the surface must reach phone 0 at the same fractions
        // of its own screen, within waitTouch's 0.03 tolerance.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(surface, 0.25, 0.75));
        // Action 0 is awaited as the touch down and action 1 as the touch up.
        QVERIFY2(waitTouch(0, 0, 0.25, 0.75), "no touch down at the clicked point");
        QVERIFY2(waitTouch(0, 1, 0.25, 0.75), "no touch up at the clicked point");
    }

    // In single-select mode a plain click on a strip keeps only that phone,
    // Ctrl+click on the picture adds one, a click on a selected strip drops it.
    void selectionRules()
    {
        QQuickItem *strip1 = nullptr;
        // The loop keeps the last child named "tileStrip"; there is no early exit.
        for (QQuickItem *item : m_world.tile(1)->findChildren<QQuickItem *>()) {
            if (item->objectName() == QLatin1String("tileStrip"))
                strip1 = item;
        }
        QVERIFY(strip1);
        // Phone 5 is selected first so that the plain strip click can be shown to drop it.
        m_world.device(5)->setSelect(true);
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(strip1, 0.5, 0.5));
        QTRY_VERIFY(m_world.device(1)->select());
        QVERIFY(!m_world.device(5)->select());

        QQuickItem *surface2 = MainWindowWorld::part(m_world.tile(2), "surface");
        // Counts phone 2's control messages before the Ctrl+click so that any touch the click sent
        // would show as a rise.
        const int touchesBefore = m_world.sim->eventCount(2, QStringLiteral("control"));
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::ControlModifier, MainWindowWorld::at(surface2, 0.5, 0.5));
        QTRY_VERIFY(m_world.device(2)->select());
        QVERIFY(m_world.device(1)->select());
        // 300 ms gives a stray touch time to arrive before the count is compared unchanged.
        QTest::qWait(300);
        QCOMPARE(m_world.sim->eventCount(2, QStringLiteral("control")), touchesBefore);

        // Clicking strip 1 while phone 1 is selected removes it and leaves phone 2 selected.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(strip1, 0.5, 0.5));
        QTRY_VERIFY(!m_world.device(1)->select());
        QVERIFY(m_world.device(2)->select());
        QMetaObject::invokeMethod(m_world.window, "selectAll", Q_ARG(QVariant, false));
        // The rowCount() > 0 part keeps an emptied device model from passing the check.
        QTRY_COMPARE(backend::sharedModel()->rowCount() > 0 && !m_world.device(2)->select(), true);
    }

    void hostSwipeReachesSelectedPhones()
    {
        QQuickItem *host = MainWindowWorld::part(m_world.tile(0), "hostButton");
        QVERIFY(host);
        // Pressing a tile's host button makes that phone the host.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(host, 0.5, 0.5));
        QTRY_VERIFY(m_world.device(0)->hostControl());
        // A second host replaces the first; the first is made host again for the swipe.
        QQuickItem *host4 = MainWindowWorld::part(m_world.tile(4), "hostButton");
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(host4, 0.5, 0.5));
        QTRY_VERIFY(m_world.device(4)->hostControl());
        QVERIFY(!m_world.device(0)->hostControl());
        // Pressing tile 0's button again hands host control back to phone 0.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(host, 0.5, 0.5));
        QTRY_VERIFY(m_world.device(0)->hostControl());
        QVERIFY(!m_world.device(4)->hostControl());
        // Phones 1 to 3 are selected so the host's gesture has followers; phone 5 stays out to
        // show it is left alone.
        for (int i = 1; i <= 3; ++i)
            m_world.device(i)->setSelect(true);

        QQuickItem *surface = MainWindowWorld::part(m_world.tile(0), "surface");
        // The drag runs from 30% to 70% of the surface height in eight steps of 0.05, 20 ms apart,
        // then releases at 70%.
        QTest::mousePress(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(surface, 0.5, 0.3));
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(m_world.window, MainWindowWorld::at(surface, 0.5, 0.3 + 0.05 * step), 20);
        }
        QTest::mouseRelease(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(surface, 0.5, 0.7), 20);

        // The same sizes initTestCase gave phones 0 to 3.
        const QList<QSize> sizes = {QSize(720, 1280), QSize(1080, 2340), QSize(1080, 1920), QSize(480, 854)};
        for (int phone = 0; phone <= 3; ++phone) {
            QJsonObject down, up;
            QVERIFY2(waitTouch(phone, 0, 0.5, 0.3, &down), qPrintable(QStringLiteral("phone %1: no touch down").arg(phone)));
            QVERIFY2(waitTouch(phone, 1, 0.5, 0.7, &up), qPrintable(QStringLiteral("phone %1: no touch up").arg(phone)));
            // Each phone must report a frame with its own aspect ratio within 0.02; phone 1 at
            // 1080/2340 ≈ 0.46 would fail if it were sent the host's 720/1280 = 0.5625.
            const double aspect = up.value(QStringLiteral("width")).toDouble() / up.value(QStringLiteral("height")).toDouble();
            const double own = double(sizes[phone].width()) / sizes[phone].height();
            QVERIFY2(near(aspect, own, 0.02), qPrintable(QStringLiteral("phone %1 got a touch of %2 x %3")
                     .arg(phone).arg(up.value(QStringLiteral("width")).toInt()).arg(up.value(QStringLiteral("height")).toInt())));
        }
        // An unselected phone is left alone.
        QVERIFY(!waitTouch(5, 1, 0.5, 0.7));
        // Clicking the host button a third time ends host control, and the broadcast flag on the
        // controller view model must be cleared with it.
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(host, 0.5, 0.5));
        QTRY_VERIFY(!m_world.device(0)->hostControl());
        QCOMPARE(m_world.device(0)->deviceControllerViewModel()->property("broadcastMouseEvent").toBool(), false);
    }

    // The number and name inputs act on the context menu's device, pre-filled with its values.
    void numberAndNameInputs()
    {
        // The toast texts below are compared in English, and earlier slots may leave another
        // language set.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        QmlDevice *d = m_world.device(2);
        QVERIFY(d);
        const QString serial = d->serial();
        // The popup is opened for phone 2's view model, found by serial, so the popup acts on that
        // phone only.
        eval(QStringLiteral("popups.showNumberInput(getDeviceViewModelBySerial('%1'))").arg(serial));
        auto *field = popup("numberPopup")->findChild<QQuickItem *>(QStringLiteral("inputField"));
        // The field starts with the phone's current number.
        QTRY_COMPARE(field->property("text").toString(), QString::number(d->number()));
        // 1234567 has seven digits and exceeds 999999, so Ok must stay disabled.
        field->setProperty("text", QStringLiteral("1234567"));
        QVERIFY2(!popup("numberPopup")->findChild<QQuickItem *>(QStringLiteral("okButton"))->isEnabled(),
                 "a number above 999999 must not be accepted");
        // 77 is within range and is accepted; the phone's number must follow it.
        typeAndAccept("numberPopup", QStringLiteral("77"));
        QTRY_COMPARE(m_world.device(2)->number(), 77);
        QCOMPARE(toastText(), QStringLiteral("Operation completed"));

        eval(QStringLiteral("popups.showNameInput(getDeviceViewModelBySerial('%1'))").arg(serial));
        typeAndAccept("namePopup", QStringLiteral("Shelf 3 left"));
        QTRY_COMPARE(m_world.device(2)->name(), QStringLiteral("Shelf 3 left"));
        QCOMPARE(toastText(), QStringLiteral("Name changed to: Shelf 3 left"));
    }

    // A density alone, or a width without a height, asks nothing of the
    // phones: the popup says what is missing instead of "Operation completed".
    void resolutionWithoutASizeIsRefused()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        // Phone 3 is selected so that the resolution call has a phone to act on; it is deselected
        // at the end.
        m_world.device(3)->setSelect(true);
        for (const char *call : {"popups.applyResolution(0, 0, false, 320)", "popups.applyResolution(720, 0, false, 0)"}) {
            // Clears the toast first, so each iteration's wait sees its own message rather than
            // the previous one's identical text.
            eval(QStringLiteral("toast.showInfo('')"));
            eval(QString::fromLatin1(call));
            QTRY_COMPARE(toastText(), QStringLiteral("Enter a width and a height, or restore the phone defaults"));
        }
        m_world.device(3)->setSelect(false);
    }

    // Add, rename, then delete a group through the popups; a delete with a
    // caller's callback leaves the removal to the caller.
    void groupPopups()
    {
        QVERIFY(groups());
        // With false and id 0 the popup is in "add" mode, which its title shows.
        eval(QStringLiteral("popups.showGroupNameInput(false, 0, '')"));
        QCOMPARE(popup("groupNamePopup")->property("title").toString(), QStringLiteral("Add group"));
        typeAndAccept("groupNamePopup", QStringLiteral("Farm A"));
        QTRY_VERIFY(groupIdNamed(QStringLiteral("Farm A")) > 0);
        // The new group's id, kept so the rename can be checked to keep the same group.
        const int id = groupIdNamed(QStringLiteral("Farm A"));

        // With true and the id the same popup edits an existing group.
        eval(QStringLiteral("popups.showGroupNameInput(true, %1, 'Farm A')").arg(id));
        QCOMPARE(popup("groupNamePopup")->property("title").toString(), QStringLiteral("Edit group name"));
        typeAndAccept("groupNamePopup", QStringLiteral("Farm B"));
        QTRY_COMPARE(groupIdNamed(QStringLiteral("Farm B")), id);

        // The confirm gets a JavaScript callback that only records its argument; the popup is then
        // cancelled.
        eval(QStringLiteral("var seen = []; popups.showGroupDeleteConfirm(%1, 'Farm B', function (g) { seen.push(g) })")
                 .arg(id));
        QObject *confirm = popup("groupDeletePopup");
        QTRY_VERIFY(confirm->property("opened").toBool());
        QCOMPARE(confirm->property("message").toString(),
                 QStringLiteral("Delete group \"Farm B\"? This cannot be undone."));
        auto *cancel = confirm->findChild<QQuickItem *>(QStringLiteral("cancelButton"));
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(cancel, 0.5, 0.5));
        QTRY_VERIFY(!confirm->property("opened").toBool());
        // Cancelling clears the pending group id, and the group is still there.
        QCOMPARE(eval(QStringLiteral("popups.pendingGroupId")).toInt(), 0);
        QCOMPARE(groupIdNamed(QStringLiteral("Farm B")), id);

        // Without a callback the confirm's own Ok removes the group.
        eval(QStringLiteral("popups.showGroupDeleteConfirm(%1, 'Farm B')").arg(id));
        QTRY_VERIFY(confirm->property("opened").toBool());
        QTest::qWait(200);
        const QString file = QStringLiteral(SCREENSHOT_DIR "/mainwindow-delete-group.png");
        QVERIFY(m_world.window->grabWindow().save(file));
        auto *ok = confirm->findChild<QQuickItem *>(QStringLiteral("okButton"));
        QTest::mouseClick(m_world.window, Qt::LeftButton, Qt::NoModifier, MainWindowWorld::at(ok, 0.5, 0.5));
        // After deleting, no row carries "Farm B" and the lookup falls back to 0.
        QTRY_COMPARE(groupIdNamed(QStringLiteral("Farm B")), 0);
    }

    // Picture adverts from the link configuration: shown only when enabled and not empty.
    void imageAdverts()
    {
        // The temporary directory and the two images are removed when the slot returns.
        QTemporaryDir dir;
        QStringList files;
        for (const QColor &c : {QColor("#c0392b"), QColor("#27ae60")}) {
            QImage image(320, 100, QImage::Format_RGB32);
            image.fill(c);
            // files.size() is read before the append, so the names come out as ad0.png and
            // ad1.png.
            files << dir.filePath(QStringLiteral("ad%1.png").arg(files.size()));
            QVERIFY(image.save(files.last()));
        }
        auto *panel = m_world.window->findChild<QQuickItem *>(QStringLiteral("imageAdPanel"));
        auto *carousel = m_world.window->findChild<QQuickItem *>(QStringLiteral("imageCarousel"));
        QVERIFY(panel && carousel);
        // No adverts have been configured yet, so the panel starts hidden.
        QVERIFY(!panel->isVisible());
        // A JavaScript array literal holding both images as file URLs.
        const QString ads = QStringLiteral("[{image: '%1', link: ''}, {image: '%2', link: ''}]")
                                .arg(QUrl::fromLocalFile(files[0]).toString(), QUrl::fromLocalFile(files[1]).toString());
        // With an interval of 300 ms the carousel must move to its second picture within the 3 s
        // wait.
        eval(QStringLiteral("applyLinkConfig({imageAds: %1, imageAdInterval: 300})").arg(ads));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(carousel->property("count").toInt(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(carousel->property("currentIndex").toInt(), 1, 3000);
        // The same two adverts with the enable flag off must hide the panel.
        eval(QStringLiteral("applyLinkConfig({imageAds: %1, enableImageAd: false})").arg(ads));
        QVERIFY(!panel->isVisible());
        // An empty list hides the panel and empties the carousel.
        eval(QStringLiteral("applyLinkConfig({imageAds: []})"));
        QVERIFY(!panel->isVisible());
        QCOMPARE(carousel->property("count").toInt(), 0);
    }

    // What the clipboard sync takes from the phone's "dumpsys clipboard" and what it lets through.
    void clipboardRules_data()
    {
        // Each row gives the dump text, the previously synced text, the text expected to be found,
        // and whether that text is then accepted.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("copied");
        QTest::newRow("mClipData") << "Clipboard service\n  mClipData: hello phone\n" << "" << "hello phone" << true;
        QTest::newRow("rest stays on its line") << "clip:\n  next line" << "" << "" << false;
        QTest::newRow("data with =, trimmed") << "DATA =   x y  \r\nnext" << "" << "x y" << true;
        QTest::newRow("first match wins") << "clip: one\ndata: two" << "" << "one" << true;
        QTest::newRow("same as last time") << "clip: one" << "one" << "one" << false;
        // "null" is found as text but not accepted.
        QTest::newRow("null") << "mClipData: null" << "" << "null" << false;
        QTest::newRow("nothing found") << "No primary clip" << "" << "" << false;
        // Together with the next row this places the length limit between 1999 accepted and 2000
        // refused characters.
        QTest::newRow("1999 characters") << "clip: " + QString(1999, QLatin1Char('a')) << "" << QString(1999, QLatin1Char('a')) << true;
        QTest::newRow("2000 characters") << "clip: " + QString(2000, QLatin1Char('a')) << "" << QString(2000, QLatin1Char('a')) << false;
    }
    void clipboardRules()
    {
        QFETCH(QString, output);
        QFETCH(QString, last);
        QFETCH(QString, text);
        QFETCH(bool, copied);
        QObject *sync = m_world.window->findChild<QObject *>(QStringLiteral("clipboardSync"));
        QVERIFY(sync);
        // The previous text must be set before the check, since acceptance depends on it ("same as
        // last time").
        sync->setProperty("lastClipboardText", last);
        QVariant found, accepted;
        // Two steps: clipboardTextOf extracts the text from the output, then acceptClipboardText
        // decides on what was found.
        QVERIFY(
            QMetaObject::invokeMethod(sync, "clipboardTextOf", Q_RETURN_ARG(QVariant, found), Q_ARG(QVariant, output)));
        QCOMPARE(found.toString(), text);
        QVERIFY(QMetaObject::invokeMethod(sync, "acceptClipboardText", Q_RETURN_ARG(QVariant, accepted),
                                          Q_ARG(QVariant, found)));
        QCOMPARE(accepted.toBool(), copied);
        // Cleared so the next row does not start from this row's text.
        sync->setProperty("lastClipboardText", QString());
    }

    // A file dropped on a tile goes through the push windows' own path, and
    // its outcome shows on the main window, a refusing phone's words included.
    void droppedFileIsPushed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("installFault");
        QTest::addColumn<QString>("toast");
        // A plain file must end in the push-finished toast.
        QTest::newRow("a file") << "dropped note.txt" << QByteArray("hello phone\n") << QString()
                                << "Push file finish";
        QTest::newRow("an app") << "dropped.apk" << QByteArray("PK package=com.example.dropped\n") << QString()
                                << "Install apk finished";
        // The fault text given to the simulated phone must reappear inside the toast, prefixed by
        // the file name.
        QTest::newRow("an app the phone refuses")
            << "refused.apk" << QByteArray("PK package=com.example.refused\n") << "INSUFFICIENT_STORAGE"
            << "refused.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]";
    }
    void droppedFileIsPushed()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, installFault);
        QFETCH(QString, toast);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Only the refusing row arms phone 6's install fault.
        if (!installFault.isEmpty())
            QVERIFY(m_world.sim->setFault(6, QStringLiteral("install-fail"), true, installFault));
        // The tile's surface holds its device once the grid has laid it out.
        QQuickItem *surface = nullptr;
        // The assignment inside the condition re-reads the surface on each retry, since the tile
        // may be recreated before it is laid out.
        QTRY_VERIFY_WITH_TIMEOUT((surface = MainWindowWorld::part(m_world.tile(6), "surface"))
                                     && surface->property("deviceViewModel").value<QObject *>(),
                                 15000);
        QVariant pushed;
        QVERIFY(QMetaObject::invokeMethod(surface, "pushDroppedUrls", Q_RETURN_ARG(QVariant, pushed),
                                          Q_ARG(QVariant, QVariantList{QUrl::fromLocalFile(path).toString()})));
        // 1 means one of the one dropped URLs was taken.
        QCOMPARE(pushed.toInt(), 1);
        QJsonObject event;
        // The push is recognised by its suffix, ".txt" or ".apk", at the end of the path on the
        // phone.
        const QString suffix = QLatin1Char('.') + QFileInfo(name).suffix();
        QVERIFY2(m_world.sim->waitForEvent(6, QStringLiteral("push"), [suffix](const QJsonObject &e) {
            return e.value(QStringLiteral("path")).toString().endsWith(suffix);
        }, 15000, &event), "the phone saw no push");
        QVERIFY(event.value(QStringLiteral("ok")).toBool());
        // The phone must have received the whole file, e.g. 12 bytes for "hello phone\n".
        QCOMPARE(event.value(QStringLiteral("size")).toInt(), content.size());
        // Contains, not equals, since the toast may carry more around the expected words; the
        // install path gets up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(toastText().contains(toast), 20000);
        // Disarmed so later drops on phone 6 are accepted again.
        if (!installFault.isEmpty())
            QVERIFY(m_world.sim->setFault(6, QStringLiteral("install-fail"), false));
    }

    // The drop's outcome as the operator sees it, in each look.
    void dropOutcomeLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toast");
        // Each look expects the install-finished toast in its language.
        QTest::newRow("dark-en") << true << "en" << "Install apk finished";
        QTest::newRow("light-en") << false << "en" << "Install apk finished";
        QTest::newRow("dark-zh_CN") << true << "zh_CN" << QString::fromUtf8("安装apk完成");
        QTest::newRow("light-zh_CN") << false << "zh_CN" << QString::fromUtf8("安装apk完成");
    }
    void dropOutcomeLooks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, toast);
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("looks.apk"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK package=com.example.looks\n");
        file.close();
        // The last row's toast may still show: this row's must be its own.
        QObject *shown = m_world.window->findChild<QObject *>(QStringLiteral("mainToast"));
        QVERIFY(shown);
        // Every row shows the same text in a language, so without clearing, the previous row's
        // toast could pass the wait at once.
        shown->setProperty("message", QString());
        // Phone 5's tile is the drop target.
        QQuickItem *surface = MainWindowWorld::part(m_world.tile(5), "surface");
        QVERIFY(surface);
        QVariant pushed;
        QVERIFY(QMetaObject::invokeMethod(surface, "pushDroppedUrls", Q_RETURN_ARG(QVariant, pushed),
                                          Q_ARG(QVariant, QVariantList{QUrl::fromLocalFile(path).toString()})));
        // Here the whole message must match, unlike the contains check in droppedFileIsPushed.
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), toast, 20000);
        QTest::qWait(300);
        const QString shot = QStringLiteral(SCREENSHOT_DIR "/mainwindow-drop-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(m_world.window->grabWindow().save(shot));
        qInfo().noquote() << "screenshot:" << shot;
    }

    // The size the user gave the window outlasts language switches (they
    // re-evaluate the window's bindings).
    void languageSwitchKeepsWindowSize()
    {
        const QSize before = m_world.window->size();
        // 120 by 60 smaller than before, so a reset to the window's original size would be seen.
        const QSize size(before.width() - 120, before.height() - 60);
        m_world.window->resize(size);
        QTRY_COMPARE(m_world.window->size(), size);
        // Switches to Chinese and back, checking after each switch that the size held.
        for (const char *language : {"zh_CN", "en"}) {
            backend::languageManage()->setCurrentLanguage(QString::fromLatin1(language));
            QTest::qWait(200);
            QCOMPARE(m_world.window->size(), size);
        }
        // The original size is restored for any later slot.
        m_world.window->resize(before);
        QTRY_COMPARE(m_world.window->size(), before);
    }
};

int main(int argc, char *argv[])
{
    // Created before the application so that it is in place while the window exists.
    testsupport::DisplayGuard display;
    // Set before QGuiApplication is built, because the platform is chosen when the application
    // starts.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestMainWindow test;
    // argc and argv are passed on so QtTest's command-line options, such as choosing slots, still
    // work.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
