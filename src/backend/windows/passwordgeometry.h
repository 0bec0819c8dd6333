// Where the taps of an unlock pattern go: picture points to device points and
// back for a rotation, the keys of the number-pad guide, and how markers of
// repeated positions fan out so that every number stays visible.
#pragma once

#include <QObject>
#include <QPointF>
#include <QVariant>

class PasswordGeometry : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxPoints = 9;

    static QPointF toFrame(qreal x, qreal y, int rotation);
    static QPointF toDisplay(qreal x, qreal y, int rotation);
    // Centre of key `index` of a 3-column, 4-row pad.
    static QPointF keyCentre(int index, qreal left, qreal top, qreal width, qreal height);
    // Pixel shift of the n-th repetition (0 = the first, unshifted).
    static QPointF fanOffset(int repetition);

    explicit PasswordGeometry(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    Q_INVOKABLE QPointF framePoint(qreal x, qreal y, int rotation) const { return toFrame(x, y, rotation); }
    Q_INVOKABLE QPointF displayPoint(qreal x, qreal y, int rotation) const { return toDisplay(x, y, rotation); }
    Q_INVOKABLE QPointF keyPoint(int index, qreal left, qreal top, qreal width, qreal height) const
    {
        return keyCentre(index, left, top, width, height);
    }
    // For points [[x, y], ...]: each point's shift in pixels, [{x, y}], by how often its position came before.
    Q_INVOKABLE QVariantList markerOffsets(const QVariantList &points) const;
    // Two point lists hold the same positions in the same order.
    Q_INVOKABLE bool samePoints(const QVariantList &a, const QVariantList &b) const;
};
