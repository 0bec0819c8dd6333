/*
 * Maps normalised points between picture and device orientation for rotations of 0, 90, 180 and
 * 270 degrees, places number-pad key centres, and turns pattern points into per-marker pixel
 * shifts. markerOffsets and samePoints take each point as an [x, y] list or an {x, y} map and
 * compare positions within a small tolerance.
 */
#include "windows/passwordgeometry.h"

#include <QtMath>

namespace {

int normalised(int rotation)
{
    // Any angle to 0..359: -90 gives 270, 450 gives 90; angles that are not multiples of 90 fall
    // to the identity case.
    return ((rotation % 360) + 360) % 360;
}

QPointF pointOf(const QVariant &v)
{
    const QVariantList xy = v.toList();
    if (xy.size() >= 2)
        return QPointF(xy.at(0).toDouble(), xy.at(1).toDouble());
    const QVariantMap m = v.toMap();
    // A value of neither shape yields (0, 0), since missing map values convert to 0.
    return QPointF(m.value(QStringLiteral("x")).toDouble(), m.value(QStringLiteral("y")).toDouble());
}

constexpr qreal kSamePosition = 0.0001;

bool samePosition(const QPointF &a, const QPointF &b)
{
    return qAbs(a.x() - b.x()) <= kSamePosition && qAbs(a.y() - b.y()) <= kSamePosition;
}

} // namespace

QPointF PasswordGeometry::toFrame(qreal x, qreal y, int rotation)
{
    // Inverse of toDisplay: at 90, (0.2, 0.3) maps to (0.3, 0.8), which toDisplay maps back to
    // (0.2, 0.3).
    switch (normalised(rotation)) {
    case 90:
        return QPointF(y, 1 - x);
    case 180:
        return QPointF(1 - x, 1 - y);
    case 270:
        return QPointF(1 - y, x);
    }
    return QPointF(x, y);
}

QPointF PasswordGeometry::toDisplay(qreal x, qreal y, int rotation)
{
    switch (normalised(rotation)) {
    case 90:
        return QPointF(1 - y, x);
    case 180:
        return QPointF(1 - x, 1 - y);
    case 270:
        return QPointF(y, 1 - x);
    }
    return QPointF(x, y);
}

QPointF PasswordGeometry::keyCentre(int index, qreal left, qreal top, qreal width, qreal height)
{
    const int column = index % 3;
    const int row = index / 3;
    // Index 10 is column 1, row 3, so its centre sits at 1.5/3 of the width and 3.5/4 of the
    // height.
    return QPointF(left + width * (column + 0.5) / 3, top + height * (row + 0.5) / 4);
}

QPointF PasswordGeometry::fanOffset(int repetition)
{
    static const QPointF offsets[] = {{0, 0},    {-34, -36},   {34, -36},   {-68, -72}, {0, -72},
                                      {68, -72}, {-102, -108}, {-34, -108}, {34, -108}};
    constexpr int count = int(sizeof(offsets) / sizeof(offsets[0]));
    // Repetitions past the last offset reuse it; negative ones get the first.
    return offsets[qBound(0, repetition, count - 1)];
}

QVariantList PasswordGeometry::markerOffsets(const QVariantList &points) const
{
    QVariantList out;
    QVector<QPointF> seen;
    for (const QVariant &v : points) {
        const QPointF p = pointOf(v);
        int before = 0;
        // Counts earlier points within the tolerance; a third tap on one spot gets offset 2, (34,
        // -36).
        for (const QPointF &q : seen)
            before += samePosition(p, q) ? 1 : 0;
        seen.append(p);
        const QPointF shift = fanOffset(before);
        out.append(QVariantMap{{QStringLiteral("x"), shift.x()}, {QStringLiteral("y"), shift.y()}});
    }
    return out;
}

bool PasswordGeometry::samePoints(const QVariantList &a, const QVariantList &b) const
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!samePosition(pointOf(a.at(i)), pointOf(b.at(i))))
            return false;
    }
    return true;
}
