// Fleet health in the running console: the simulated phones' own battery
// and storage figures reach the fault window; a phone heated past the
// critical line while it runs gets its tile badge, one toast and the status
// bar's count, and stays at one alert while its heat wavers on the line.
#include "batch/faultdetectviewmodel.h"
#include "fleet/fleetmonitor.h"
#include "mainwindowworld.h"

#include <QDir>

namespace {
// Four phones are started; the battery check in the fault window relies on each of them reporting
// a level of its own.
constexpr int kPhones = 4;
// An index into the phones, so it must stay below kPhones.
constexpr int kHot = 2; // the phone that is heated

// Searches depth first, parent before children, and returns the first item with the name. It does
// not check visibility, so a hidden badge is still found and callers test isVisible themselves. A
// null root, such as a missing tile, gives null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}
} // namespace

class TestFleetScreens : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;
    // This returns the monitor only if something has already created it. initTestCase checks that
    // the status bar did.
    fleet::FleetMonitor *monitor() const { return backend::existingFleetMonitor(); }
    QObject *faultWindow() const { return m_world.window->findChild<QObject *>(QStringLiteral("faultDetectWindow")); }
    QQuickItem *badgeOf(int phone) const { return findItem(m_world.tile(phone), QStringLiteral("vitalsBadge")); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        QString error;
        QVERIFY2(m_world.start(MainWindowWorld::replayPhones(kPhones, 5), &error), qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        // The status bar's counts made the process-wide monitor; read often for the test.
        QVERIFY(monitor());
        // Reading once a second keeps each temperature change inside the 15 s waits below.
        monitor()->setIntervalMs(1000);
        // Later tests read figures straight away, so every phone must have had its first read
        // before they run.
        for (int i = 0; i < kPhones; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(monitor()->vitals(m_world.sim->serial(i)).read(), 30000);
    }
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        m_world.stop();
    }

    // Each phone's own figures, as its shell printed them, in the table.
    void faultWindowHasEachPhonesFigures()
    {
        auto *window = qobject_cast<QQuickWindow *>(faultWindow());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *model = qvariant_cast<FaultDetectViewModel *>(window->property("viewModel"));
        // The row count is read only after this refresh.
        model->updateDeviceList();
        QCOMPARE(model->rowCount(), kPhones);
        QSet<int> levels;
        for (int row = 0; row < kPhones; ++row) {
            const QModelIndex at = model->index(row);
            QVERIFY(model->data(at, FaultDetectViewModel::VitalsValidRole).toBool());
            levels << model->data(at, FaultDetectViewModel::BatteryLevelRole).toInt();
            QVERIFY(model->data(at, FaultDetectViewModel::FreeSpaceRole).toDouble() > 1e9);
            QCOMPARE(model->data(at, FaultDetectViewModel::AndroidVersionRole).toString(), QStringLiteral("13"));
            QCOMPARE(model->data(at, FaultDetectViewModel::AttentionRole).toInt(), 0);
        }
        // The set drops repeats, so two phones reporting the same level leave fewer than four
        // entries. That would show one phone's figures reused for another.
        QCOMPARE(levels.size(), kPhones); // each phone answered for itself
        // A header line plus one line per phone. SkipEmptyParts drops the empty piece left after a
        // final newline.
        const QStringList csv = model->csv().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(csv.size(), kPhones + 1);
        window->hide();
    }

    void heatedPhoneShowsItsBadgeAndOneToast()
    {
        const QString serial = m_world.sim->serial(kHot);
        QSignalSpy alerts(monitor(), &fleet::FleetMonitor::alert);
        auto *toast = m_world.window->findChild<QObject *>(QStringLiteral("mainToast"));
        QVERIFY(toast);
        QStringList toasts;
        const QMetaObject *toastMeta = toast->metaObject();
        // The toast is connected through meta-methods looked up by signature, so a QML object with
        // no C++ header can be used. Each messageChanged appends the current message through
        // noteToast.
        connect(toast, toastMeta->method(toastMeta->indexOfSignal("messageChanged()")), this,
                metaObject()->method(metaObject()->indexOfSlot("noteToast()")));
        // noteToast writes into this local list until the pointer is cleared at the end of the
        // test.
        m_toasts = &toasts;
        m_toastObject = toast;

        // 52.5 is above the critical line, so the phone should gain the Critical flag within a few
        // reads.
        QVERIFY(m_world.sim->setFault(kHot, QStringLiteral("battery-temp"), true, QStringLiteral("52.5")));
        QTRY_VERIFY_WITH_TIMEOUT(monitor()->attentionOf(serial) & fleet::Critical, 15000);
        QQuickItem *badge = badgeOf(kHot);
        QVERIFY(badge);
        QTRY_VERIFY(badge->isVisible());
        for (int i = 0; i < kPhones; ++i) {
            if (i != kHot)
                QVERIFY(!badgeOf(i) || !badgeOf(i)->isVisible());
        }
        auto *hot = findItem(m_world.window->contentItem(), QStringLiteral("hotCountText"));
        QVERIFY(hot && hot->isVisible());
        QCOMPARE(hot->property("text").toString(), QStringLiteral("Hot: 1"));

        // Wavering under the critical line by less than the margin tells nothing more.
        QVERIFY(m_world.sim->setFault(kHot, QStringLiteral("battery-temp"), true, QStringLiteral("49.0")));
        const qint64 readAt = monitor()->vitals(serial).readAtMs;
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor()->vitals(serial).readAtMs > readAt && monitor()->vitals(serial).temperatureC < 50, 15000);
        // The heat dips to 49 and comes back to 51 around the 50 mark. It crosses the line twice,
        // yet exactly one alert is still expected.
        QVERIFY(m_world.sim->setFault(kHot, QStringLiteral("battery-temp"), true, QStringLiteral("51.0")));
        const qint64 again = monitor()->vitals(serial).readAtMs;
        QTRY_VERIFY_WITH_TIMEOUT(
            monitor()->vitals(serial).readAtMs > again && monitor()->vitals(serial).temperatureC > 50, 15000);
        // Alert arguments checked: 0 is the serial, 2 the level and 3 a flag that must be true.
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.first().at(0).toString(), serial);
        QCOMPARE(alerts.first().at(2).toInt(), int(fleet::Critical));
        QVERIFY(alerts.first().at(3).toBool());
        const int number = backend::sharedModel()->getBySerial(serial)->number();
        // There is one toast, and it carries the first reading, 52.5 rather than 51.0.
        QCOMPARE(toasts, QStringList{QStringLiteral("Phone %1 is critically hot: 52.5 °C").arg(number)});
        // Cleared so that later toast changes write nowhere.
        m_toasts = nullptr;
    }

    void badgeScreenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("dark-en") << true << "en";
        QTest::newRow("light-en") << false << "en";
        QTest::newRow("dark-zh_CN") << true << "zh_CN";
        QTest::newRow("light-zh_CN") << false << "zh_CN";
    }
    void badgeScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QVERIFY(MainWindowWorld::applyLook(m_world.window, dark, language));
        // The look switch rebuilds text, so the test waits for the badge to show again before the
        // screenshot.
        QTRY_VERIFY(badgeOf(kHot) && badgeOf(kHot)->isVisible());
        QTest::qWait(400);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(m_world.window->grabWindow().save(QStringLiteral(SCREENSHOT_DIR "/fleet-badge-%1.png").arg(tag)));

        auto *window = qobject_cast<QQuickWindow *>(faultWindow());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto *model = qvariant_cast<FaultDetectViewModel *>(window->property("viewModel"));
        model->updateDeviceList();
        // The hot phone is a problem row: it comes before every row without a problem
        // (a stream falling behind after the language switch may be one too).
        int hotRow = -1, firstFine = kPhones;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex at = model->index(row);
            if (model->data(at, FaultDetectViewModel::DeviceSerialRole).toString() == m_world.sim->serial(kHot))
                hotRow = row;
            if (!model->data(at, FaultDetectViewModel::ProblemRole).toBool())
                firstFine = qMin(firstFine, row);
        }
        // hotRow must exist and come before the first row without a problem.
        QVERIFY(hotRow >= 0 && hotRow < firstFine);
        QVERIFY(model->data(model->index(hotRow), FaultDetectViewModel::AttentionRole).toInt() & fleet::Critical);
        QTest::qWait(400);
        QVERIFY(window->grabWindow().save(QStringLiteral(SCREENSHOT_DIR "/fleet-fault-%1.png").arg(tag)));
        window->hide();
    }

public slots:
    // Declared under public slots, which QTest does not run as a test function, while indexOfSlot
    // can still find it for the connection.
    void noteToast()
    {
        if (m_toasts && m_toastObject)
            *m_toasts << m_toastObject->property("message").toString();
    }

private:
    // Both pointers are set only during the heat test. noteToast needs both of them to be
    // non-null.
    QStringList *m_toasts = nullptr;
    QObject *m_toastObject = nullptr;
};

QTEST_MAIN(TestFleetScreens)
#include "tst_fleetscreens.moc"
