// Sizes and places of the device windows: a window's geometry from its
// picture's ratio, the order windows are listed in, and the tiling of windows
// over the screens' free areas. Pure functions, exposed to the documents.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QVector>

class WindowLayout : public QObject
{
    Q_OBJECT

public:
    static constexpr int kToolSize = 40;
    static constexpr int kTitleBarHeight = 40;
    static constexpr int kPortraitBaseHeight = 800;
    static constexpr int kLandscapeBaseHeight = 400;
    static constexpr qreal kDefaultRatio = 0.5;

    struct Geometry
    {
        bool verticalScreen = true;
        bool toolColumn = false;
        bool toolRow = false;
        int deviceViewWidth = 0;
        int deviceViewHeight = 0;
        int titleBarHeight = 0;
        int width = 0;
        int height = 0;
    };
    static Geometry geometry(qreal widthHeightRatio, qreal scaleRatio, bool frameless);

    // Windows' device numbers as the sort sees them: text counts as its integer value, 0 when not numeric.
    static qint64 numberValue(const QVariant &number);

    // Positions (top left) for windows of the given sizes, in the same order,
    // over the given areas filled in order; empty without areas.
    static QVector<QPoint> tile(const QVector<QSize> &windows, const QVector<QRect> &areas);

    explicit WindowLayout(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // {verticalScreen, toolColumn, toolRow, deviceViewWidth, deviceViewHeight, titleBarHeight, width, height}
    Q_INVOKABLE QVariantMap windowGeometry(qreal widthHeightRatio, qreal scaleRatio, bool frameless) const;
    // Entries {deviceNumber, ...} ordered by device number; equal numbers keep their order.
    Q_INVOKABLE QVariantList sortedByNumber(const QVariantList &entries) const;
    // sizes: [{width, height}], areas: [{x, y, width, height}] → [{x, y}].
    Q_INVOKABLE QVariantList tilePositions(const QVariantList &sizes, const QVariantList &areas) const;
    // x = area x + max(0, (area width − width)/2), likewise y, rounded.
    Q_INVOKABLE QPoint centredIn(const QRect &area, int width, int height) const;
    // The screens' desktop areas without task bars, the screen of `first` (a window) first.
    Q_INVOKABLE QVariantList availableAreas(QObject *first) const;
    // The free desktop area of the screen a window is on (the primary screen without one).
    Q_INVOKABLE QRect availableAreaOf(QObject *window) const;
};
