/*
 * Turns rubber-band drags over a device grid into changes of the devices' select flags. hitCells
 * maps a content rectangle to cell indices using only the grid and cell sizes. begin, update and
 * end bracket one drag. update sets flags through the model's device objects, and m_session
 * remembers by serial which devices this drag has touched. A plain drag clears every flag once its
 * on-screen box passes the threshold, and after that the cells the box leaves lose their tick; an
 * add drag only ever ticks.
 */
#include "actions/frameselectcontroller.h"

#include "devicelist/devicelistviewmodelbridge.h"
#include "devicelist/qmldevice.h"

#include <cmath>

FrameSelectController::FrameSelectController(QObject *parent)
    : QObject(parent)
{
}

QList<int> FrameSelectController::hitCells(const QRectF &rect, qreal gridWidth, qreal cellWidth, qreal cellHeight,
                                           int count)
{
    QList<int> hits;
    // Zero, negative or NaN cell sizes and an empty grid give no hits, so there is never a
    // division by zero.
    if (count <= 0 || !(cellWidth > 0) || !(cellHeight > 0))
        return hits;
    const QRectF r = rect.normalized();
    // The scroll bar overlays the content: the full width counts.
    const int columns = std::max(1, int(std::floor(gridWidth / cellWidth)));
    const qreal x1 = std::max<qreal>(0, r.left());
    const qreal y1 = std::max<qreal>(0, r.top());
    const qreal x2 = std::max<qreal>(0, r.right());
    const qreal y2 = std::max<qreal>(0, r.bottom());
    const int firstColumn = int(std::floor(x1 / cellWidth));
    const int firstRow = int(std::floor(y1 / cellHeight));
    // Subtracting 0.01 stops a right edge that lies exactly on a boundary from reaching the next
    // column: x2 = 240 with 120-wide cells gives column 1, not 2.
    const int lastColumn = std::min(columns - 1, int(std::floor(std::max<qreal>(0, x2 - 0.01) / cellWidth)));
    // The last row is capped at the row holding the final item: 10 items in 4 columns end at row
    // (10-1)/4 = 2.
    const int lastRow = std::min((count - 1) / columns, int(std::floor(std::max<qreal>(0, y2 - 0.01) / cellHeight)));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int index = row * columns + column;
            // Indices past count occur only on the last row, so breaking here ends that row.
            if (index >= count)
                break;
            // Edges touching count.
            const qreal left = column * cellWidth, top = row * cellHeight;
            if (left <= x2 && left + cellWidth >= x1 && top <= y2 && top + cellHeight >= y1)
                hits << index;
        }
    }
    return hits;
}

void FrameSelectController::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
}

QmlDevice *FrameSelectController::deviceAt(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return nullptr;
    return qobject_cast<QmlDevice *>(
        m_model->data(m_model->index(row, 0), DeviceListViewModelBridge::DeviceViewModelRole).value<QObject *>());
}

void FrameSelectController::begin(bool addMode)
{
    m_addMode = addMode;
    m_cleared = false;
    m_session.clear();
    if (!m_active) {
        m_active = true;
        emit activeChanged();
    }
}

void FrameSelectController::update(const QRectF &contentRect, qreal dragWidth, qreal dragHeight, qreal gridWidth,
                                   qreal cellWidth, qreal cellHeight)
{
    if (!m_active || !m_model)
        return;
    const int count = m_model->rowCount();
    // Clearing happens at most once per drag, only for plain drags, and only after the box grows
    // wider or taller than the threshold, so a small click-drag keeps the old selection.
    if (!m_addMode && !m_cleared && (dragWidth > m_clearThreshold || dragHeight > m_clearThreshold)) {
        for (int row = 0; row < count; ++row) {
            if (QmlDevice *d = deviceAt(row))
                d->setSelect(false);
        }
        m_session.clear();
        m_cleared = true;
    }
    QSet<QString> hitSerials;
    for (int index : hitCells(contentRect, gridWidth, cellWidth, cellHeight, count)) {
        QmlDevice *d = deviceAt(index);
        if (!d)
            continue;
        hitSerials.insert(d->serial());
        // In add mode, a device already in this drag's session is not ticked again.
        if (m_addMode && m_session.contains(d->serial()))
            continue;
        d->setSelect(true);
    }
    // Before any clearing, and always in add mode, hits only accumulate, and a cell the box has
    // left keeps its tick.
    if (m_addMode || !m_cleared) {
        m_session.unite(hitSerials);
        return;
    }
    // After the clearing the box alone decides: cells it no longer touches lose their tick.
    for (int row = 0; row < count; ++row) {
        QmlDevice *d = deviceAt(row);
        if (d && m_session.contains(d->serial()) && !hitSerials.contains(d->serial()))
            d->setSelect(false);
    }
    m_session = hitSerials;
}

void FrameSelectController::end()
{
    m_session.clear();
    m_cleared = false;
    m_addMode = false;
    if (m_active) {
        m_active = false;
        emit activeChanged();
    }
}
