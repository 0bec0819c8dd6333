// The settings window's adb server list as a user meets it: this PC's server
// first, a server of another "PC" (a second private adb server with its own
// simulated phone) that answers, one that does not; adding and editing
// through the fields, and refused entries that say why and change nothing.
#include "appidentity.h"
#include "bridge.h"
#include "displayguard.h"
#include "phonesimfixture.h"
#include "services/languagemanagebridge.h"
#include "settingwindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QtTest>

#include <memory>

using testsupport::PhoneSimFixture;

// All slots share one settings window and one stored list, and they rely on running in order: the
// three rows checked first are expected again by the refused entries, and the add, edit and remove
// slot appends a fourth row at index 3 and then removes it.
class TestServersSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<PhoneSimFixture> m_local;
    // The second private adb server; its key is stored as the first configured entry.
    std::unique_ptr<PhoneSimFixture> m_other;
    // Filled in by openSettingWindow; servers() uses it to reach the section's singleton.
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_section = nullptr;
    QString m_otherKey;

    // Walks the tree depth first and skips an invisible item together with its whole subtree, so
    // texts under hidden parents are never collected.
    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        if (!item || !item->isVisible())
            return;
        out.append(item);
        for (QQuickItem *child : item->childItems())
            collect(child, out);
    }
    // The text of every visible QQuickText in the section, in tree order.
    QStringList texts() const
    {
        QList<QQuickItem *> items;
        collect(m_section, items);
        QStringList out;
        for (QQuickItem *item : qAsConst(items)) {
            if (item->inherits("QQuickText"))
                out << item->property("text").toString();
        }
        return out;
    }
    // A text counts as clipped when its "truncated" flag is set, or when it does not wrap and its
    // implicit width exceeds its width by more than 0.5 px. For example, a width of 120 with an
    // implicit width of 120.4 passes, while 120.6 fails. Blank texts are skipped.
    QStringList clippedTexts() const
    {
        QList<QQuickItem *> items;
        collect(m_section, items);
        QStringList faults;
        for (QQuickItem *item : qAsConst(items)) {
            if (!item->inherits("QQuickText") || item->property("text").toString().trimmed().isEmpty())
                continue;
            const bool wraps = item->property("wrapMode").toInt() != 0;
            if (item->property("truncated").toBool() || (!wraps && item->implicitWidth() > item->width() + 0.5))
                faults << QStringLiteral("clipped \"%1\"").arg(item->property("text").toString());
        }
        return faults;
    }
    QObject *servers() const
    {
        // The singleton the section shows.
        return m_engine->singletonInstance<QObject *>(qmlTypeId("VarelGroupControl", 1, 0, "AdbServers"));
    }
    // Reads the list again on each call, so the QTRY macros poll fresh values.
    int rowCount() const { return servers()->property("servers").toList().size(); }
    // value(i) returns an empty QVariant for an index out of range, which gives an empty map.
    QVariantMap row(int i) const { return servers()->property("servers").toList().value(i).toMap(); }
    QQuickItem *field(const char *name) const { return m_section->findChild<QQuickItem *>(QLatin1String(name)); }
    // Sets both fields before invoking the section's submit and then returns the section's "error"
    // property. An empty string means the entry was accepted.
    QString submit(const QString &host, const QString &port)
    {
        field("adbServerHostField")->setProperty("text", host);
        field("adbServerPortField")->setProperty("text", port);
        QMetaObject::invokeMethod(m_section, "submit");
        return m_section->property("error").toString();
    }
    // Scrolls so the section's top sits 40 px below the view's top, clamped at 0, and does nothing
    // when there is no scroll view. Mapping to the flickable's first child gives the y in content
    // coordinates; a section at y 500 gives a contentY of 460.
    void scrollToSection()
    {
        QObject *view = m_window->findChild<QObject *>(QStringLiteral("settingScrollView"));
        auto *flick = view ? qvariant_cast<QQuickItem *>(view->property("contentItem")) : nullptr;
        if (!flick)
            return;
        const qreal y = m_section->mapToItem(flick->childItems().value(0), QPointF(0, 0)).y();
        flick->setProperty("contentY", qMax<qreal>(0, y - 40));
        QTest::qWait(150);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        // Starts from an empty store so that values left by earlier runs cannot add rows.
        QSettings().clear();
        PhoneSimFixture::Options o;
        o.phones = 1;
        m_local = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_local->start(), qPrintable(m_local->errorString()));
        m_other = std::make_unique<PhoneSimFixture>(o);
        QVERIFY2(m_other->start(), qPrintable(m_other->errorString()));
        // Points this process's adb environment at the first fixture, which the section then lists
        // as the local server in row 0.
        m_local->useAdbEnvironmentHere();
        m_otherKey = QStringLiteral("127.0.0.1:%1").arg(m_other->adbPort());
        // Nothing listens on port 1: that server never answers.
        QSettings().setValue(QStringLiteral("VarelConfig/adbServers"),
                             QStringList{m_otherKey, QStringLiteral("127.0.0.1:1")});

        QString error;
        // The window is opened only after the store is written, so the section shows the two
        // stored servers next to the local one.
        m_window = testsupport::openSettingWindow(this, &m_engine, &error);
        QVERIFY2(m_window, qPrintable(error));
        m_section = m_window->findChild<QQuickItem *>(QStringLiteral("adbServersSection"));
        QVERIFY(m_section);
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }
    // Deletes the window before shutting down the second fixture and then the first.
    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        delete m_window;
        m_other.reset();
        m_local.reset();
    }

    // Expected rows: 0 is the local server, 1 is the second fixture and 2 is port 1. Reachability
    // 1 means answering and 0 means not reachable. Each fixture has one phone.
    void showsEachServerWithItsReachability()
    {
        QTRY_COMPARE_WITH_TIMEOUT(rowCount(), 3, 5000);
        QVERIFY(row(0).value(QStringLiteral("local")).toBool());
        QCOMPARE(row(1).value(QStringLiteral("key")).toString(), m_otherKey);
        // Reachability takes time to settle, so each value gets up to 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(row(0).value(QStringLiteral("reachability")).toInt(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(row(1).value(QStringLiteral("reachability")).toInt(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(row(2).value(QStringLiteral("reachability")).toInt(), 0, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(row(1).value(QStringLiteral("phones")).toInt(), 1, 15000);
        QCOMPARE(row(0).value(QStringLiteral("phones")).toInt(), 1);
        const QStringList shown = texts();
        QVERIFY2(shown.contains(m_otherKey), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(shown.contains(QStringLiteral("answering")));
        QVERIFY(shown.contains(QStringLiteral("not reachable")));
    }

    // "title" is the section heading expected in that row's language.
    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("dark-en") << true << "en"
                                 << "Adb servers";
        QTest::newRow("light-en") << false << "en"
                                  << "Adb servers";
        QTest::newRow("dark-zh_CN") << true << "zh_CN" << QString::fromUtf8("ADB 服务器");
        QTest::newRow("light-zh_CN") << false << "zh_CN" << QString::fromUtf8("ADB 服务器");
    }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, title);
        QObject *config = qvariant_cast<QObject *>(m_window->property("configViewModel"));
        QVERIFY(config);
        config->setProperty("darkTheme", dark);
        QMetaObject::invokeMethod(m_window, "applyTheme");
        backend::languageManage()->setCurrentLanguage(language);
        // Waits for the window colour to reach the theme's background, which shows the theme has
        // been applied.
        QTRY_COMPARE(m_window->color(), QColor(dark ? "#333333" : "#f7f7f7"));
        // The heading in the new language confirms that the translation has taken effect.
        QTRY_VERIFY(texts().contains(title));
        // Scrolls before grabbing so the section appears in the screenshot.
        scrollToSection();
        const QImage shot = m_window->grabWindow();
        const QString file =
            QStringLiteral(SCREENSHOT_DIR "/servers-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shot.save(file));
        qInfo().noquote() << "screenshot:" << file;
        // The clipping check runs on the section only, after the screenshot has been saved.
        const QStringList faults = clippedTexts();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // A refused entry says why in the row's hint and leaves list and store as they were.
    void refusedEntriesChangeNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("option-like host") << "-a"
                                          << "5037";
        QTest::newRow("port zero") << "10.0.0.9"
                                   << "0";
        QTest::newRow("already listed") << "127.0.0.1"
                                        << "1";
    }
    void refusedEntriesChangeNothing()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        // English is set so the error text read back matches the hint the section shows.
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        const QStringList before = QSettings().value(QStringLiteral("VarelConfig/adbServers")).toStringList();
        const QString error = submit(host, port);
        QVERIFY(!error.isEmpty());
        // The error must show among the section's visible texts.
        QTRY_VERIFY(texts().contains(error));
        QCOMPARE(QSettings().value(QStringLiteral("VarelConfig/adbServers")).toStringList(), before);
        QCOMPARE(rowCount(), 3);
    }

    void addEditAndRemoveThroughTheFields()
    {
        // Builds on the three rows left by the earlier slots, so the new server becomes row 3.
        QCOMPARE(submit(QStringLiteral("10.0.0.9"), QStringLiteral("6000")), QString());
        QTRY_COMPARE(rowCount(), 4);
        QCOMPARE(row(3).value(QStringLiteral("key")).toString(), QStringLiteral("10.0.0.9:6000"));
        // Edit: the row's values go into the fields, the button saves them back.
        m_section->setProperty("editingRow", 3);
        // While editingRow is 3, submit replaces row 3 instead of appending a new row.
        QCOMPARE(submit(QStringLiteral("10.0.0.10"), QStringLiteral("6001")), QString());
        QTRY_COMPARE(row(3).value(QStringLiteral("key")).toString(), QStringLiteral("10.0.0.10:6001"));
        // After the save, editingRow reads 0 again.
        QCOMPARE(m_section->property("editingRow").toInt(), 0);
        QString removed;
        // removeServer returns an error string; an empty string means the row was removed.
        QMetaObject::invokeMethod(servers(), "removeServer", Q_RETURN_ARG(QString, removed), Q_ARG(int, 3));
        QCOMPARE(removed, QString());
        QTRY_COMPARE(rowCount(), 3);
        // The store goes back to the two entries written in initTestCase, with the local server
        // not among them.
        QCOMPARE(QSettings().value(QStringLiteral("VarelConfig/adbServers")).toStringList(),
                 (QStringList{m_otherKey, QStringLiteral("127.0.0.1:1")}));
    }
};

int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    // Set before QGuiApplication is constructed, because the platform plugin is chosen at
    // construction.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestServersSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_servers_section.moc"
