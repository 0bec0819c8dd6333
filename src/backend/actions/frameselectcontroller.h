// The selection side of a rubber-band drag over a grid of devices: which cells
// a rectangle in the grid's content coordinates touches (computed, so rows
// without a tile are hit too), and how the hits change the devices' select
// flags under the add and clearing rules of one drag.
#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>

class QmlDevice;

class FrameSelectController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(qreal clearSelectionThreshold MEMBER m_clearThreshold NOTIFY clearSelectionThresholdChanged)

public:
    explicit FrameSelectController(QObject *parent = nullptr);

    // Indices of the cells of a grid `gridWidth` wide that `rect` touches.
    static QList<int> hitCells(const QRectF &rect, qreal gridWidth, qreal cellWidth, qreal cellHeight, int count);

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    bool active() const { return m_active; }

    // A drag starts; in add mode (Ctrl or Shift) nothing is ever deselected.
    Q_INVOKABLE void begin(bool addMode);
    // `contentRect` in the grid's content coordinates; `dragWidth` × `dragHeight` the box the
    // pointer spans on screen, which decides when a plain drag clears the old selection.
    Q_INVOKABLE void update(const QRectF &contentRect, qreal dragWidth, qreal dragHeight, qreal gridWidth,
                            qreal cellWidth, qreal cellHeight);
    Q_INVOKABLE void end();

signals:
    void modelChanged();
    void activeChanged();
    void clearSelectionThresholdChanged();

private:
    QmlDevice *deviceAt(int row) const;

    QPointer<QAbstractItemModel> m_model;
    bool m_active = false;
    bool m_addMode = false;
    bool m_cleared = false;
    qreal m_clearThreshold = 15;
    // Devices selected by this drag, by serial: rows may come and go while it lasts.
    QSet<QString> m_session;
};
