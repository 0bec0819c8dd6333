/*
 * Computes device window sizes from a picture's width-to-height ratio, orders window entries by
 * device number, and places windows over screen areas. tile packs each area's windows left to
 * right into rows with packRows, uses overflowOf to judge whether an area still has room, and then
 * turns each area's rows into top-left points. tilePositions and the other invokable methods only
 * convert between QVariant maps and these Qt types. availableAreas and availableAreaOf read the
 * current screens and list the window's own screen first.
 */
#include "windows/windowlayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtMath>
#include <algorithm>

WindowLayout::Geometry WindowLayout::geometry(qreal widthHeightRatio, qreal scaleRatio, bool frameless)
{
    Geometry g;
    // A ratio of zero or below falls back to kDefaultRatio. A ratio of exactly 1 counts as
    // landscape.
    const qreal ratio = widthHeightRatio > 0 ? widthHeightRatio : kDefaultRatio;
    g.verticalScreen = ratio < 1;
    const int base = g.verticalScreen ? kPortraitBaseHeight : kLandscapeBaseHeight;
    // Example: ratio 0.5 at scale 1.14 is portrait, so the view is 800 × 1.14 = 912 high and
    // qRound(912 × 0.5) = 456 wide. With a frame this adds a 40 tool column (width 496) and a 40
    // title bar (height 952).
    g.deviceViewHeight = qRound(base * scaleRatio);
    g.deviceViewWidth = qRound(g.deviceViewHeight * ratio);
    // A frameless window gets neither tool strip nor title bar. Otherwise portrait puts the tools
    // in a column beside the view and landscape puts them in a row below it.
    g.toolColumn = g.verticalScreen && !frameless;
    g.toolRow = !g.verticalScreen && !frameless;
    g.titleBarHeight = frameless ? 0 : kTitleBarHeight;
    g.width = g.deviceViewWidth + (g.toolColumn ? kToolSize : 0);
    g.height = g.deviceViewHeight + g.titleBarHeight + (g.toolRow ? kToolSize : 0);
    return g;
}

qint64 WindowLayout::numberValue(const QVariant &number)
{
    // Text is trimmed first, so " 12 " reads as 12. Text that is not a whole number, such as
    // "1.5", reads as 0, and so does any other value that does not convert.
    if (number.type() == QVariant::String) {
        bool ok = false;
        const qint64 value = number.toString().trimmed().toLongLong(&ok);
        return ok ? value : 0;
    }
    bool ok = false;
    const qint64 value = number.toLongLong(&ok);
    return ok ? value : 0;
}

namespace {

struct Row
{
    int width = 0;
    int height = 0;
    QVector<int> items;
};

// Left to right into rows: a window that does not fit the rest of a non-empty row starts the next one.
QVector<Row> packRows(const QVector<QSize> &sizes, const QVector<int> &items, int areaWidth)
{
    QVector<Row> rows;
    for (int index : items) {
        const QSize s = sizes.at(index);
        // A new row opens only after a non-empty one, so a window wider than the area still gets a
        // row to itself. Example: in an area 1000 wide, widths 400, 400 and 400 would reach 1200
        // at the third, so the third opens a second row.
        if (rows.isEmpty() || (!rows.last().items.isEmpty() && rows.last().width + s.width() > areaWidth))
            rows.append(Row());
        Row &row = rows.last();
        row.items.append(index);
        row.width += s.width();
        row.height = qMax(row.height, s.height());
    }
    return rows;
}

struct Overflow
{
    int height = 0;
    int rows = 0;
};

// Rows stack from the top. Each row whose bottom passes areaHeight counts once, and height is how
// far the last bottom passes it. Example: heights 300, 300 and 300 in 700 give bottoms 300, 600
// and 900, so rows = 1 and height = 200.
Overflow overflowOf(const QVector<Row> &rows, int areaHeight)
{
    Overflow o;
    int bottom = 0;
    for (const Row &row : rows) {
        bottom += row.height;
        if (bottom > areaHeight)
            ++o.rows;
    }
    o.height = qMax(0, bottom - areaHeight);
    return o;
}

} // namespace

QVector<QPoint> WindowLayout::tile(const QVector<QSize> &windows, const QVector<QRect> &areas)
{
    QVector<QPoint> positions(windows.size());
    if (areas.isEmpty())
        return {};
    // Windows are assigned one at a time in input order, and a window already assigned is never
    // moved to another area.
    QVector<QVector<int>> assigned(areas.size());
    for (int w = 0; w < windows.size(); ++w) {
        int chosen = -1;
        QVector<Overflow> overflows(areas.size());
        // First choice: the earliest area in which every row fits once this window is added. This
        // loop fills overflows for each area it tries, so when no area fits, all of them are
        // filled for the last step.
        for (int s = 0; s < areas.size() && chosen < 0; ++s) {
            QVector<int> with = assigned.at(s);
            with.append(w);
            overflows[s] = overflowOf(packRows(windows, with, areas.at(s).width()), areas.at(s).height());
            if (overflows.at(s).height == 0)
                chosen = s;
        }
        // Second choice: the earliest area whose last row still has width for this window, so the
        // window joins that row instead of adding another.
        for (int s = 0; s < areas.size() && chosen < 0; ++s) {
            const QVector<Row> rows = packRows(windows, assigned.at(s), areas.at(s).width());
            if (!rows.isEmpty() && !rows.last().items.isEmpty() &&
                rows.last().width + windows.at(w).width() <= areas.at(s).width())
                chosen = s;
        }
        // Last choice: the area with the fewest overflowing rows. Ties keep the lower index.
        if (chosen < 0) {
            chosen = 0;
            for (int s = 1; s < areas.size(); ++s) {
                if (overflows.at(s).rows < overflows.at(chosen).rows)
                    chosen = s;
            }
        }
        assigned[chosen].append(w);
    }
    for (int s = 0; s < areas.size(); ++s) {
        const QRect area = areas.at(s);
        const QVector<Row> rows = packRows(windows, assigned.at(s), area.width());
        int used = 0;
        int complete = 0;
        // complete counts the leading rows that fit whole. They are stacked from the area's top.
        while (complete < rows.size() && used + rows.at(complete).height <= area.height())
            used += rows.at(complete++).height;
        const int remaining = rows.size() - complete;
        const int space = area.height() - used;
        for (int r = 0; r < rows.size(); ++r) {
            int top = area.y();
            if (r < complete) {
                for (int above = 0; above < r; ++above)
                    top += rows.at(above).height;
            } else {
                // Rows after complete share the leftover height evenly and overlap. Example:
                // height 1000 with four rows of 400: two fit (used 800), space is 200 and
                // remaining is 2, so row 2 starts 800 below the area top and row 3 starts 900
                // below it. The product is taken in 64 bits.
                top += used + int(qint64(r - complete) * space / remaining);
            }
            int x = area.x();
            for (int index : rows.at(r).items) {
                positions[index] = QPoint(x, top);
                x += windows.at(index).width();
            }
        }
    }
    return positions;
}

QVariantMap WindowLayout::windowGeometry(qreal widthHeightRatio, qreal scaleRatio, bool frameless) const
{
    const Geometry g = geometry(widthHeightRatio, scaleRatio, frameless);
    return {{QStringLiteral("verticalScreen"), g.verticalScreen},
            {QStringLiteral("toolColumn"), g.toolColumn},
            {QStringLiteral("toolRow"), g.toolRow},
            {QStringLiteral("deviceViewWidth"), g.deviceViewWidth},
            {QStringLiteral("deviceViewHeight"), g.deviceViewHeight},
            {QStringLiteral("titleBarHeight"), g.titleBarHeight},
            {QStringLiteral("width"), g.width},
            {QStringLiteral("height"), g.height}};
}

QVariantList WindowLayout::sortedByNumber(const QVariantList &entries) const
{
    QVariantList sorted = entries;
    // stable_sort keeps entries with equal numbers in their given order. Entries that lack
    // deviceNumber, or are not maps, sort as 0.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariant &a, const QVariant &b) {
        return numberValue(a.toMap().value(QStringLiteral("deviceNumber"))) <
               numberValue(b.toMap().value(QStringLiteral("deviceNumber")));
    });
    return sorted;
}

QVariantList WindowLayout::tilePositions(const QVariantList &sizes, const QVariantList &areas) const
{
    QVector<QSize> windows;
    for (const QVariant &v : sizes) {
        const QVariantMap m = v.toMap();
        // Missing or non-numeric fields read as 0.
        windows.append(QSize(m.value(QStringLiteral("width")).toInt(), m.value(QStringLiteral("height")).toInt()));
    }
    QVector<QRect> rects;
    for (const QVariant &v : areas) {
        const QVariantMap m = v.toMap();
        rects.append(QRect(m.value(QStringLiteral("x")).toInt(), m.value(QStringLiteral("y")).toInt(),
                           m.value(QStringLiteral("width")).toInt(), m.value(QStringLiteral("height")).toInt()));
    }
    QVariantList out;
    // Results follow the order of sizes, and the list is empty when no areas are given.
    for (const QPoint &p : tile(windows, rects))
        out.append(QVariantMap{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
    return out;
}

QPoint WindowLayout::centredIn(const QRect &area, int width, int height) const
{
    // A window larger than the area is pinned to the area's top-left corner rather than given a
    // negative offset. Example: area width 1001 and window width 400 give 601 / 2 = 300.5, which
    // rounds to 301.
    return QPoint(area.x() + qRound(qMax(0.0, (area.width() - width) / 2.0)),
                  area.y() + qRound(qMax(0.0, (area.height() - height) / 2.0)));
}

namespace {

QScreen *screenOf(QObject *window)
{
    auto *w = qobject_cast<QWindow *>(window);
    // An object that is not a QWindow, or a window without a screen, falls back to the primary
    // screen, which is null when there are no screens.
    return w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
}

} // namespace

QVariantList WindowLayout::availableAreas(QObject *first) const
{
    QList<QScreen *> screens = QGuiApplication::screens();
    // The window's screen is moved to the front only when it is in the list, and removeOne keeps
    // it from appearing twice.
    if (QScreen *own = screenOf(first); own && screens.removeOne(own))
        screens.prepend(own);
    QVariantList out;
    for (QScreen *screen : screens) {
        const QRect r = screen->availableGeometry();
        // Screens with an empty free area are left out, so indices into the result need not match
        // QGuiApplication::screens().
        if (r.isEmpty())
            continue;
        out.append(QVariantMap{{QStringLiteral("x"), r.x()},
                               {QStringLiteral("y"), r.y()},
                               {QStringLiteral("width"), r.width()},
                               {QStringLiteral("height"), r.height()}});
    }
    return out;
}

QRect WindowLayout::availableAreaOf(QObject *window) const
{
    QScreen *screen = screenOf(window);
    // With no screen at all, the result is an empty QRect.
    return screen ? screen->availableGeometry() : QRect();
}
