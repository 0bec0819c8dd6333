// A long grid of forty simulated phones in replay mode: the content height
// is exact, tiles scrolled out of the extended viewport stop rendering and
// start again when scrolled back.
#include "displayguard.h"
#include "mainwindowworld.h"

#include <QDir>
#include <QGuiApplication>
#include <cmath>

namespace {
constexpr int kPhones = 40;
}

class TestLongGrid : public QObject
{
    Q_OBJECT

    MainWindowWorld m_world;

    // The grid's view is the flickable whose contentY and contentHeight are read and set.
    QQuickItem *view() const { return m_world.gridView(); }
    int columns() const { return m_world.grid()->property("columns").toInt(); }
    qreal cellHeight() const { return m_world.grid()->property("cellHeight").toReal(); }
    // Row of a phone in the grid (numbers follow the phones' order).
    int rowOf(int phone) const
    {
        QVariant index;
        QMetaObject::invokeMethod(m_world.window, "indexOfDeviceViewModel", Q_RETURN_ARG(QVariant, index),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject *>(m_world.device(phone))));
        // The index divided by the column count gives the row; with 4 columns, index 13 is in row
        // 3.
        return index.toInt() / columns();
    }
    // Phones whose renderer should render for the current scroll position, and those that should not.
    void expected(QList<int> *on, QList<int> *off) const
    {
        // A phone is expected off when its tile lies wholly more than two rows beyond either
        // viewport edge. It is expected on when it overlaps the viewport. Tiles within the two-row
        // margin are in neither list. With cellHeight 300, height 600 and contentY 900, a tile at
        // top 0 ends at 300 ≤ 300 and is off, one at 300 is in the margin, and one at 900 is on.
        const qreal contentY = view()->property("contentY").toReal();
        const qreal h = view()->height();
        for (int i = 0; i < kPhones; ++i) {
            const qreal top = rowOf(i) * cellHeight();
            if (top + cellHeight() <= contentY - 2 * cellHeight() || top >= contentY + h + 2 * cellHeight())
                off->append(i);
            else if (top + cellHeight() > contentY && top < contentY + h)
                on->append(i);
        }
    }
    bool renderingMatches() const
    {
        QList<int> on, off;
        expected(&on, &off);
        // Both lists must be non-empty, or the check could pass without testing anything.
        bool ok = !on.isEmpty() && !off.isEmpty();
        for (int i : on)
            ok = ok && m_world.renderer(i)->renderingEnabled();
        for (int i : off)
            ok = ok && !m_world.renderer(i)->renderingEnabled();
        // On a mismatch, the rendering flag of every phone is logged along with the expected
        // lists.
        if (!ok) {
            QStringList state;
            for (int i = 0; i < kPhones; ++i)
                state << QStringLiteral("%1:%2").arg(i).arg(m_world.renderer(i)->renderingEnabled() ? 1 : 0);
            qInfo().noquote() << "rendering" << state.join(QLatin1Char(' ')) << "want on" << on << "off" << off;
        }
        return ok;
    }
    void scrollTo(qreal contentY)
    {
        view()->setProperty("contentY", contentY);
        // Waits 400 ms after each scroll for the grid and renderers to follow.
        QTest::qWait(400);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "a display (Xvfb) is needed");
        // Forty phones at 5 fps get a 60 s start timeout.
        auto o = MainWindowWorld::replayPhones(kPhones, 5);
        o.startTimeoutMs = 60000;
        QString error;
        QVERIFY2(m_world.start(o, &error), qPrintable(error));
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QTRY_COMPARE_WITH_TIMEOUT(m_world.mirroringCount(), kPhones, 60000);
    }
    void cleanupTestCase() { m_world.stop(); }

    void contentHeightIsExact()
    {
        // The exact height is the number of rows times the cell height; with 5 columns, 40 phones
        // make 8 rows.
        const qreal exact = std::ceil(double(kPhones) / columns()) * cellHeight();
        // A difference of up to 1 px is allowed.
        QTRY_VERIFY(qAbs(view()->property("contentHeight").toReal() - exact) <= 1);
        // Tiles created while scrolling never change the height.
        scrollTo(exact - view()->height());
        QVERIFY(qAbs(view()->property("contentHeight").toReal() - exact) <= 1);
        scrollTo((exact - view()->height()) / 2);
        QVERIFY(qAbs(view()->property("contentHeight").toReal() - exact) <= 1);
        scrollTo(0);
    }

    void offscreenTilesStopRendering()
    {
        // The grid needs more than three rows of phones to have tiles both in view and beyond the
        // margin.
        QVERIFY(columns() * 3 < kPhones);
        QTRY_VERIFY_WITH_TIMEOUT(renderingMatches(), 5000);

        const qreal bottom = view()->property("contentHeight").toReal() - view()->height();
        scrollTo(bottom);
        QTRY_VERIFY_WITH_TIMEOUT(renderingMatches(), 5000);
        // first ends as the last phone in row 0, and last as the last phone in the final row.
        int first = -1, last = -1;
        for (int i = 0; i < kPhones; ++i) {
            if (rowOf(i) == 0)
                first = i;
            if (rowOf(i) == (kPhones - 1) / columns())
                last = i;
        }
        QVERIFY(first >= 0 && last >= 0);
        QVERIFY(!m_world.renderer(first)->renderingEnabled());
        QVERIFY(m_world.renderer(last)->renderingEnabled());
        QTest::qWait(800);
        const QString file = QStringLiteral(SCREENSHOT_DIR "/mainwindow-40-scrolled.png");
        QVERIFY(m_world.window->grabWindow().save(file));
        qInfo().noquote() << "screenshot:" << file;

        scrollTo(0);
        QTRY_VERIFY_WITH_TIMEOUT(renderingMatches(), 5000);
        QVERIFY(m_world.renderer(first)->renderingEnabled());
        QVERIFY(!m_world.renderer(last)->renderingEnabled());
        // The picture of the first tile is back.
        QQuickItem *surface = MainWindowWorld::part(m_world.tile(first), "surface");
        QVERIFY(surface);
        QTest::qWait(800);
        const QImage shot = m_world.window->grabWindow();
        const qreal dpr = shot.devicePixelRatio();
        const QRectF r(surface->mapToScene(QPointF(0, 0)), QSizeF(surface->width(), surface->height()));
        // The surface rectangle is scaled by the device pixel ratio to image pixels. A grey spread
        // above 40 means the tile shows a picture rather than a flat area.
        QVERIFY(greySpread(shot, QRect((r.topLeft() * dpr).toPoint(), (r.size() * dpr).toSize())) > 40);
    }
};

// A custom main constructs the DisplayGuard and sets QT_QPA_PLATFORM to xcb before the application
// object exists, so the platform choice takes effect.
int main(int argc, char *argv[])
{
    testsupport::DisplayGuard display;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    // Applies the application identity before any test runs.
    appidentity::apply();
    TestLongGrid test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longgrid.moc"
