// The converter every session uses: mouse to touches (with a mirrored virtual
// finger while Ctrl or Shift is held at the press), wheel to scrolls, keys to
// Android key events with meta state.
#pragma once

#include "control/androidinput.h"
#include "control/inputconvertbase.h"

#include <QPoint>

namespace qsc {

class InputConvertNormal : public InputConvertBase
{
    Q_OBJECT

public:
    static constexpr quint64 kMousePointerId = quint64(-2);
    static constexpr quint64 kVirtualFingerId = quint64(-4);

    explicit InputConvertNormal(Controller *controller);

    void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize) override;
    void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize) override;

    // View point → picture point, rounded as qRound does; not clamped.
    static QPoint mapToFrame(const QPointF &pos, const QSize &frameSize, const QSize &showSize);
    // Qt key → Android key code, or AKEYCODE_UNKNOWN when the key sends nothing.
    static AndroidKeycode convertKeyCode(int key, Qt::KeyboardModifiers modifiers);
    static AndroidMetastate convertMetastate(Qt::KeyboardModifiers modifiers);

private:
    void sendTouch(quint64 id, AndroidMotioneventAction action, quint32 actionButton, quint32 buttons,
                   const QPoint &point, const QSize &frameSize, float pressure);
    QPoint mirrored(const QPoint &point, const QSize &frameSize) const;

    bool m_virtualFingerDown = false;
    bool m_mirrorX = false;
    bool m_mirrorY = false;
};

} // namespace qsc
