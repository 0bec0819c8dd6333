/*
 * Parented to the controller so converters go with it; sendControlMsg delivers each message or
 * frees it when the controller is gone.
 */
#include "control/inputconvertbase.h"

#include "control/controller.h"
#include "control/controlmsg.h"

namespace qsc {

InputConvertBase::InputConvertBase(Controller *controller)
    : QObject(controller)
    , m_controller(controller)
{
}

void InputConvertBase::sendControlMsg(ControlMsg *msg)
{
    if (m_controller)
        m_controller->postControlMsgNow(msg);
    else
        delete msg;
}

} // namespace qsc
