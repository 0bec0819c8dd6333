// The settings window as a user sees it: shown on a real display in the dark
// and light theme, in English and Chinese. Every page of its scrolling
// content is captured into one picture per combination, and the visible
// texts and glyphs are checked for clipping and for glyphs the icon font
// lacks.
#include "appidentity.h"
#include "bridge.h"
#include "displayguard.h"
#include "services/languagemanagebridge.h"
#include "settingwindow.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRawFont>
#include <QtTest>

#include <memory>

// One settings window is opened for the whole run, and each data row of window() restyles it,
// captures it and checks its texts.
class TestSettingsScreens : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // The icon font, loaded from the resource at 16 px, against which glyph support is checked.
    QRawFont m_iconFont;

    static void collect(QQuickItem *item, QList<QQuickItem *> &out)
    {
        if (!item || !item->isVisible())
            return;
        out.append(item);
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            collect(child, out);
    }

    // Texts cut short by their width, and glyphs the icon font does not draw.
    QStringList layoutFaults() const
    {
        QList<QQuickItem *> items;
        collect(m_window->contentItem(), items);
        QStringList faults;
        for (QQuickItem *item : qAsConst(items)) {
            if (!item->inherits("QQuickText"))
                continue;
            const QString text = item->property("text").toString();
            if (text.trimmed().isEmpty())
                continue;
            // Texts whose item has an iconFontFamily property are checked code point by code point
            // against the icon font and skip the clipping check. The code point is printed in hex,
            // padded to at least four digits.
            if (item->property("iconFontFamily").isValid()) {
                for (uint cp : text.toUcs4()) {
                    if (!m_iconFont.supportsCharacter(cp))
                        faults << QStringLiteral("missing glyph U+%1").arg(cp, 4, 16, QLatin1Char('0'));
                }
                continue;
            }
            // A text is clipped when truncated, or when it does not wrap and its implicit width
            // exceeds its width by more than 0.5 px.
            const bool wraps = item->property("wrapMode").toInt() != 0;
            if (item->property("truncated").toBool()
                    || (!wraps && item->implicitWidth() > item->width() + 0.5))
                faults << QStringLiteral("clipped text \"%1\" (%2 of %3 px)")
                              .arg(text).arg(item->implicitWidth()).arg(item->width());
        }
        return faults;
    }

    // The whole scrolling content, one window height at a time, stacked.
    QImage captureAllPages()
    {
        QObject *view = m_window->findChild<QObject *>(QStringLiteral("settingScrollView"));
        auto *flick = view ? qvariant_cast<QQuickItem *>(view->property("contentItem")) : nullptr;
        // Without the scroll view, a single window grab is returned.
        if (!flick)
            return m_window->grabWindow();
        const qreal contentHeight = flick->property("contentHeight").toReal();
        const qreal pageHeight = flick->height();
        // The flickable's top edge in scene coordinates, in logical pixels.
        const int top = int(flick->mapToScene(QPointF(0, 0)).y());
        QList<QImage> pages;
        QList<qreal> offsets;
        // Offsets advance one page at a time and are clamped to the last full page. With content
        // 1000 and page 400, the offsets are 0, 400 and 600, and the loop stops at 600 because 600
        // + 400 reaches 1000. Content no taller than one page yields a single page.
        for (qreal y = 0;; y += pageHeight) {
            const qreal contentY = qMin(y, qMax<qreal>(0, contentHeight - pageHeight));
            flick->setProperty("contentY", contentY);
            QTest::qWait(150);
            pages << m_window->grabWindow();
            offsets << contentY;
            if (contentY + pageHeight >= contentHeight)
                break;
        }
        // The first page shows the title bar; later ones add only the rows
        // that scrolled in since the page before.
        const int width = pages.first().width();
        const qreal dpr = pages.first().devicePixelRatio();
        // The flickable's bottom edge in image pixels; each later page contributes only the rows
        // just above it.
        const int bottomPx = int((top + pageHeight) * dpr);
        QList<int> fresh;
        int height = pages.first().height();
        for (int i = 1; i < pages.size(); ++i) {
            // New rows are the scroll step times the device pixel ratio. The offsets 0, 400, 600
            // at ratio 1 give 400 and 200, so the image grows by 600 rows beyond the first page.
            fresh << int((offsets[i] - offsets[i - 1]) * dpr);
            height += fresh.last();
        }
        QImage all(width, height, QImage::Format_ARGB32);
        QPainter painter(&all);
        painter.drawImage(0, 0, pages.first());
        int at = pages.first().height();
        for (int i = 1; i < pages.size(); ++i) {
            const int rows = fresh[i - 1];
            // Copies the band that ends at the flickable's bottom, which is where the newly
            // scrolled rows appear.
            painter.drawImage(QPoint(0, at), pages[i], QRect(0, bottomPx - rows, width, rows));
            at += rows;
        }
        painter.end();
        // Scrolls back to the top so later checks and data rows start from the first page.
        flick->setProperty("contentY", 0);
        return all;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        QFile font(QStringLiteral(":/qml/font/FluentSystemIcons-Resizable.ttf"));
        QVERIFY(font.open(QIODevice::ReadOnly));
        // The font must load before any data row runs, since layoutFaults reads it.
        m_iconFont.loadFromData(font.readAll(), 16, QFont::PreferDefaultHinting);
        QVERIFY(m_iconFont.isValid());

        QString error;
        m_window = testsupport::openSettingWindow(this, &m_engine, &error);
        QVERIFY2(m_window, qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    }

    void cleanupTestCase()
    {
        backend::languageManage()->setCurrentLanguage(QStringLiteral("en"));
        delete m_window;
    }

    void window_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading"); // the first section heading in that language
        QTest::newRow("dark-en") << true << "en" << "Mirror";
        QTest::newRow("light-en") << false << "en" << "Mirror";
        QTest::newRow("dark-zh_CN") << true << "zh_CN" << QString::fromUtf8("投屏");
        QTest::newRow("light-zh_CN") << false << "zh_CN" << QString::fromUtf8("投屏");
    }

    void window()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, heading);

        QObject *config = qvariant_cast<QObject *>(m_window->property("configViewModel"));
        QVERIFY(config);
        config->setProperty("darkTheme", dark);
        QMetaObject::invokeMethod(m_window, "applyTheme");
        backend::languageManage()->setCurrentLanguage(language);
        // A language other than English must have a translator loaded, or the heading check would
        // be meaningless.
        QVERIFY(language == QLatin1String("en") || backend::languageManage()->hasTranslator());

        QList<QQuickItem *> items;
        collect(m_window->contentItem(), items);
        bool headingShown = false;
        // True once any visible text equals the expected heading.
        for (QQuickItem *item : qAsConst(items))
            headingShown = headingShown || (item->inherits("QQuickText") && item->property("text").toString() == heading);
        QVERIFY2(headingShown, qPrintable(heading));
        // The background fades over 300 ms.
        QTRY_COMPARE(m_window->color(), QColor(dark ? "#333333" : "#f7f7f7"));

        const QImage shot = captureAllPages();
        const QString file = QStringLiteral(SCREENSHOT_DIR "/settings-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(shot.save(file));
        qInfo().noquote() << "screenshot:" << file;

        // Faults are collected after the capture, once the view is back at the top.
        const QStringList faults = layoutFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    // Set before QGuiApplication is constructed, because the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    appidentity::apply();
    TestSettingsScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_screens.moc"
