// Turns desktop input on a view of the phone's picture into control messages.
// Each call carries the frame size (the phone's picture as streamed) and the
// size at which the view shows it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace qsc {

class Controller;
class ControlMsg;

class InputConvertBase : public QObject
{
    Q_OBJECT

public:
    explicit InputConvertBase(Controller *controller);

    virtual void mouseEvent(const QMouseEvent *from, const QSize &frameSize, const QSize &showSize) = 0;
    virtual void wheelEvent(const QWheelEvent *from, const QSize &frameSize, const QSize &showSize) = 0;
    virtual void keyEvent(const QKeyEvent *from, const QSize &frameSize, const QSize &showSize) = 0;
    virtual bool isCurrentCustomKeymap() { return false; }

signals:
    void grabCursor(bool grab);

protected:
    // Delivered before this returns (the controller's immediate path); the
    // message is deleted when there is no controller any more.
    void sendControlMsg(ControlMsg *msg);

    QPointer<Controller> m_controller;
    qint32 m_repeat = 0;
};

} // namespace qsc
