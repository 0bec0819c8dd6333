// The rubber band's selection: which cells a rectangle in content
// coordinates touches, and how one drag changes the devices' select flags.
#include "actions/frameselectcontroller.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"

#include <QtTest>

using Hits = QList<int>;
Q_DECLARE_METATYPE(Hits)

class TestFrameSelect : public QObject
{
    Q_OBJECT

    // Cells 100 × 200 in a grid 350 wide: three columns with 50 px to spare.
    static constexpr qreal kCellW = 100;
    static constexpr qreal kCellH = 200;
    static constexpr qreal kGridW = 350;

    static QStringList selected(const DeviceListModel &model)
    {
        QStringList out;
        for (const QmlDevice *d : model.devices()) {
            if (d->select())
                out << d->serial();
        }
        return out;
    }
    static void fill(DeviceListModel &model, int count)
    {
        for (int i = 0; i < count; ++i)
            model.addDevice(QStringLiteral("p%1").arg(i));
    }
    void drag(FrameSelectController &c, const QRectF &r) { c.update(r, r.width(), r.height(), kGridW, kCellW, kCellH); }

private slots:
    void cellsUnderARectangle_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("count");
        QTest::addColumn<Hits>("hits");
        QTest::newRow("inside one cell") << QRectF(10, 10, 20, 20) << 10 << Hits{0};
        QTest::newRow("zero-size press") << QRectF(150, 250, 0, 0) << 10 << Hits{4};
        QTest::newRow("across a column gap") << QRectF(90, 10, 20, 20) << 10 << Hits{0, 1};
        QTest::newRow("across a row gap") << QRectF(10, 190, 10, 20) << 10 << Hits{0, 3};
        QTest::newRow("a 2x2 block") << QRectF(50, 100, 100, 200) << 10 << Hits{0, 1, 3, 4};
        // A right or bottom edge on a cell border does not reach the next cell.
        QTest::newRow("edge on a border") << QRectF(0, 0, 100, 200) << 10 << Hits{0};
        QTest::newRow("from above the content") << QRectF(10, -40, 10, 60) << 10 << Hits{0};
        QTest::newRow("into the spare width") << QRectF(250, 10, 90, 10) << 10 << Hits{2};
        QTest::newRow("only the spare width") << QRectF(310, 10, 30, 10) << 10 << Hits{};
        // Ten phones: the last row holds one cell.
        QTest::newRow("past the content end") << QRectF(150, 500, 100, 900) << 10 << Hits{7, 8};
        QTest::newRow("below the last row") << QRectF(110, 820, 50, 50) << 10 << Hits{};
        QTest::newRow("the whole grid") << QRectF(-20, -20, 1000, 5000) << 5 << Hits{0, 1, 2, 3, 4};
        // A row far below the viewport: scrolled content is still computed, not looked up.
        QTest::newRow("row 40") << QRectF(10, 40 * 200 + 5, 5, 5) << 200 << Hits{120};
        QTest::newRow("no phones") << QRectF(0, 0, 100, 100) << 0 << Hits{};
    }
    void cellsUnderARectangle()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, count);
        QFETCH(Hits, hits);
        QCOMPARE(FrameSelectController::hitCells(rect, kGridW, kCellW, kCellH, count), hits);
    }

    void narrowGridKeepsOneColumn()
    {
        QCOMPARE(FrameSelectController::hitCells(QRectF(0, 250, 500, 10), 40, kCellW, kCellH, 4), Hits{1});
    }

    // A plain drag below the threshold adds; past it the box alone decides, and shrinking deselects.
    void plainDragClearsOncePastTheThreshold()
    {
        DeviceListModel model;
        fill(model, 9);
        model.getBySerial(QStringLiteral("p8"))->setSelect(true);
        FrameSelectController c;
        c.setModel(&model);
        c.begin(false);
        drag(c, QRectF(10, 10, 10, 10));
        QCOMPARE(selected(model), QStringList({"p0", "p8"}));
        drag(c, QRectF(10, 10, 150, 250));
        QCOMPARE(selected(model), QStringList({"p0", "p1", "p3", "p4"}));
        drag(c, QRectF(10, 10, 150, 20));
        QCOMPARE(selected(model), QStringList({"p0", "p1"}));
        c.end();
        QVERIFY(!c.active());
        QCOMPARE(selected(model), QStringList({"p0", "p1"}));
    }

    void addModeNeverDeselects()
    {
        DeviceListModel model;
        fill(model, 9);
        model.getBySerial(QStringLiteral("p8"))->setSelect(true);
        FrameSelectController c;
        c.setModel(&model);
        c.begin(true);
        drag(c, QRectF(10, 10, 150, 250));
        drag(c, QRectF(10, 10, 20, 20));
        QCOMPARE(selected(model), QStringList({"p0", "p1", "p3", "p4", "p8"}));
    }

    // A phone that leaves the list mid-drag takes no other phone's tick with it.
    void rowsChangingDuringADrag()
    {
        DeviceListModel model;
        fill(model, 6);
        FrameSelectController c;
        c.setModel(&model);
        c.begin(false);
        drag(c, QRectF(10, 210, 150, 20));
        QCOMPARE(selected(model), QStringList({"p3", "p4"}));
        // The second row now starts at p4; the box shrinks onto its first cell.
        model.removeDevice(QStringLiteral("p0"));
        drag(c, QRectF(10, 210, 20, 20));
        QCOMPARE(selected(model), QStringList({"p4"}));
    }

    void updatesOnlyWhileActive()
    {
        DeviceListModel model;
        fill(model, 3);
        FrameSelectController c;
        c.setModel(&model);
        drag(c, QRectF(0, 0, 300, 100));
        QVERIFY(selected(model).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFrameSelect)
#include "tst_frameselect.moc"
