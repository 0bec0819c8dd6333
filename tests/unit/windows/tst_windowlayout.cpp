// The numbers the device windows and the unlock pattern editor are built on:
// window sizes from the picture's ratio, the order windows are listed in, the
// tiling over screens, and where taps and markers of a pattern go.
#include "windows/passwordgeometry.h"
#include "windows/windowlayout.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<QSize>)
Q_DECLARE_METATYPE(QVector<QRect>)
Q_DECLARE_METATYPE(QVector<QPoint>)

class TestWindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<bool>("frameless");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("window");
        // Portrait: tool column at the right, title bar on top.
        QTest::newRow("portrait 1.14") << 0.5625 << 1.14 << false << true << QSize(513, 912) << QSize(553, 952);
        QTest::newRow("portrait 0.6") << 0.5625 << 0.6 << false << true << QSize(270, 480) << QSize(310, 520);
        QTest::newRow("portrait 1.35") << 0.45 << 1.35 << false << true << QSize(486, 1080) << QSize(526, 1120);
        // Landscape: 400 high times the scale, the tool row below.
        QTest::newRow("landscape 1.14") << 16.0 / 9 << 1.14 << false << false << QSize(811, 456) << QSize(811, 536);
        QTest::newRow("landscape 1.0") << 2.0 << 1.0 << false << false << QSize(800, 400) << QSize(800, 480);
        // Frameless: the window is exactly the picture.
        QTest::newRow("portrait frameless") << 0.5625 << 1.0 << true << true << QSize(450, 800) << QSize(450, 800);
        QTest::newRow("landscape frameless") << 16.0 / 9 << 1.0 << true << false << QSize(711, 400) << QSize(711, 400);
        // A square picture is not portrait.
        QTest::newRow("square") << 1.0 << 1.0 << false << false << QSize(400, 400) << QSize(400, 480);
        // Before the first picture the ratio is 0.5.
        QTest::newRow("no picture yet") << 0.0 << 1.0 << false << true << QSize(400, 800) << QSize(440, 840);
    }
    void geometry()
    {
        QFETCH(qreal, ratio);
        QFETCH(qreal, scale);
        QFETCH(bool, frameless);
        QFETCH(bool, vertical);
        QFETCH(QSize, view);
        QFETCH(QSize, window);
        const WindowLayout::Geometry g = WindowLayout::geometry(ratio, scale, frameless);
        QCOMPARE(g.verticalScreen, vertical);
        QCOMPARE(QSize(g.deviceViewWidth, g.deviceViewHeight), view);
        QCOMPARE(QSize(g.width, g.height), window);
        QCOMPARE(g.toolColumn, vertical && !frameless);
        QCOMPARE(g.toolRow, !vertical && !frameless);
        QCOMPARE(g.titleBarHeight, frameless ? 0 : 40);
    }

    // Rotating swaps the ratio: the tool row becomes a column and back.
    void rotateSwapsTools()
    {
        const WindowLayout::Geometry landscape = WindowLayout::geometry(16.0 / 9, 1.14, false);
        const WindowLayout::Geometry portrait = WindowLayout::geometry(9.0 / 16, 1.14, false);
        QVERIFY(landscape.toolRow && !landscape.toolColumn);
        QVERIFY(portrait.toolColumn && !portrait.toolRow);
        QCOMPARE(landscape.deviceViewHeight, 456);
        QCOMPARE(portrait.deviceViewHeight, 912);
    }

    void sortedByNumber_data()
    {
        QTest::addColumn<QVariantList>("numbers");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("integers") << QVariantList{3, 1, 2} << QStringList{"b", "c", "a"};
        // Text counts by its integer value, not alphabetically ("10" after "9").
        QTest::newRow("numbers as text") << QVariantList{"10", "9", " 2 "} << QStringList{"c", "b", "a"};
        // Text that is no number counts as 0 and comes first, in its own order.
        QTest::newRow("non-numeric") << QVariantList{5, "abc", "", 1} << QStringList{"b", "c", "d", "a"};
        QTest::newRow("mixed text and integers") << QVariantList{"7", 3, "12x", 12} << QStringList{"c", "b", "a", "d"};
        QTest::newRow("equal numbers keep order") << QVariantList{2, 1, 2, 1} << QStringList{"b", "d", "a", "c"};
    }
    void sortedByNumber()
    {
        QFETCH(QVariantList, numbers);
        QFETCH(QStringList, order);
        QVariantList entries;
        for (int i = 0; i < numbers.size(); ++i)
            entries.append(QVariantMap{{"serial", QString(QChar('a' + i))}, {"deviceNumber", numbers.at(i)}});
        QStringList got;
        for (const QVariant &e : WindowLayout().sortedByNumber(entries))
            got << e.toMap().value("serial").toString();
        QCOMPARE(got, order);
    }

    void tile_data()
    {
        QTest::addColumn<QVector<QSize>>("windows");
        QTest::addColumn<QVector<QRect>>("areas");
        QTest::addColumn<QVector<QPoint>>("expected");
        const QSize w480(480, 500);
        QTest::newRow("three 480 wide on 1280: two then one")
            << QVector<QSize>{w480, w480, w480} << QVector<QRect>{{0, 0, 1280, 1000}}
            << QVector<QPoint>{{0, 0}, {480, 0}, {0, 500}};
        QTest::newRow("area offset by a task bar")
            << QVector<QSize>{w480, w480} << QVector<QRect>{{0, 40, 1280, 1000}} << QVector<QPoint>{{0, 40}, {480, 40}};
        // The row's height is its tallest window.
        QTest::newRow("row height is the tallest")
            << QVector<QSize>{{300, 400}, {300, 600}, {300, 200}, {700, 100}} << QVector<QRect>{{0, 0, 1000, 1000}}
            << QVector<QPoint>{{0, 0}, {300, 0}, {600, 0}, {0, 600}};
        // The second screen takes what would overflow the first.
        QTest::newRow("second screen takes the overflow")
            << QVector<QSize>{w480, w480, w480} << QVector<QRect>{{0, 0, 1000, 600}, {1000, 0, 1000, 600}}
            << QVector<QPoint>{{0, 0}, {480, 0}, {1000, 0}};
        // Nothing fits without overflow: rows that do not fit spread over what is left.
        QTest::newRow("overflow rows spread evenly")
            << QVector<QSize>{{500, 400}, {500, 400}, {500, 400}, {500, 400}} << QVector<QRect>{{0, 0, 500, 1000}}
            << QVector<QPoint>{{0, 0}, {0, 400}, {0, 800}, {0, 900}};
        // With every screen overflowing, a screen whose last row has room takes the window.
        QTest::newRow("last row with room")
            << QVector<QSize>{{400, 700}, {400, 700}, {200, 700}}
            << QVector<QRect>{{0, 0, 400, 600}, {400, 0, 600, 600}} << QVector<QPoint>{{0, 0}, {400, 0}, {800, 0}};
        // Both overflowing and full: the one with fewer overflowing rows, the first on a tie.
        QTest::newRow("fewest overflowing rows")
            << QVector<QSize>{{400, 700}, {400, 700}, {400, 700}}
            << QVector<QRect>{{0, 0, 400, 600}, {400, 0, 400, 600}} << QVector<QPoint>{{0, 0}, {400, 0}, {0, 300}};
        QTest::newRow("no windows") << QVector<QSize>{} << QVector<QRect>{{0, 0, 100, 100}} << QVector<QPoint>{};
    }
    void tile()
    {
        QFETCH(QVector<QSize>, windows);
        QFETCH(QVector<QRect>, areas);
        QFETCH(QVector<QPoint>, expected);
        QCOMPARE(WindowLayout::tile(windows, areas), expected);
    }
    void tileWithoutScreens() { QVERIFY(WindowLayout::tile({QSize(10, 10)}, {}).isEmpty()); }

    void centredIn_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("centred") << QRect(0, 0, 1280, 1024) << QSize(553, 952) << QPoint(364, 36);
        QTest::newRow("second screen") << QRect(1280, 0, 1920, 1040) << QSize(811, 536) << QPoint(1835, 252);
        // A window larger than the area starts at the area's corner.
        QTest::newRow("larger than the area") << QRect(0, 30, 800, 600) << QSize(900, 1000) << QPoint(0, 30);
    }
    void centredIn()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, window);
        QFETCH(QPoint, expected);
        QCOMPARE(WindowLayout().centredIn(area, window.width(), window.height()), expected);
    }

    void framePoint_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QPointF>("frame");
        const QPointF shown(0.2, 0.7);
        QTest::newRow("0") << 0 << shown;
        QTest::newRow("90") << 90 << QPointF(0.7, 0.8);
        QTest::newRow("180") << 180 << QPointF(0.8, 0.3);
        QTest::newRow("270") << 270 << QPointF(0.3, 0.2);
        QTest::newRow("450 is 90") << 450 << QPointF(0.7, 0.8);
        QTest::newRow("-90 is 270") << -90 << QPointF(0.3, 0.2);
    }
    void framePoint()
    {
        QFETCH(int, rotation);
        QFETCH(QPointF, frame);
        const QPointF got = PasswordGeometry::toFrame(0.2, 0.7, rotation);
        QVERIFY2(qFuzzyCompare(got.x() + 1, frame.x() + 1) && qFuzzyCompare(got.y() + 1, frame.y() + 1),
                 qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
        // displayPoint undoes it.
        const QPointF back = PasswordGeometry::toDisplay(got.x(), got.y(), rotation);
        QVERIFY(qFuzzyCompare(back.x() + 1, 1.2) && qFuzzyCompare(back.y() + 1, 1.7));
    }

    void keyPoint_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("centre");
        // The default guide: left 0, top 0.72, width 1, height 0.27.
        QTest::newRow("key 1") << 0 << QPointF(1.0 / 6, 0.72 + 0.27 / 8);
        QTest::newRow("key 5") << 4 << QPointF(0.5, 0.72 + 0.27 * 1.5 / 4);
        QTest::newRow("key 0") << 10 << QPointF(0.5, 0.72 + 0.27 * 3.5 / 4);
        QTest::newRow("delete") << 11 << QPointF(5.0 / 6, 0.72 + 0.27 * 3.5 / 4);
    }
    void keyPoint()
    {
        QFETCH(int, index);
        QFETCH(QPointF, centre);
        const QPointF got = PasswordGeometry::keyCentre(index, 0, 0.72, 1, 0.27);
        QVERIFY(qAbs(got.x() - centre.x()) < 1e-9 && qAbs(got.y() - centre.y()) < 1e-9);
    }

    // Repeated positions fan out; the tenth and later repetitions keep the last shift.
    void markerOffsets()
    {
        QVariantList points;
        for (int i = 0; i < 11; ++i)
            points.append(QVariant(QVariantList{0.5, 0.5}));
        points.insert(1, QVariant(QVariantList{0.1, 0.1}));
        points.insert(3, QVariant(QVariantList{0.50005, 0.49995}));
        const QVariantList got = PasswordGeometry().markerOffsets(points);
        auto at = [&](int i) {
            const QVariantMap m = got.at(i).toMap();
            return QPointF(m.value("x").toReal(), m.value("y").toReal());
        };
        QCOMPARE(at(0), QPointF(0, 0));
        QCOMPARE(at(1), QPointF(0, 0));
        QCOMPARE(at(2), QPointF(-34, -36));
        QCOMPARE(at(3), QPointF(34, -36)); // within 0.0001: the same position
        QCOMPARE(at(4), QPointF(-68, -72));
        QCOMPARE(at(10), QPointF(34, -108));
        QCOMPARE(at(12), QPointF(34, -108));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "tst_windowlayout.moc"
