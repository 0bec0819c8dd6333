// Android input constants the control messages carry: key and motion
// actions, motion buttons, meta-state bits and the key codes the console sends.
#pragma once

#include <QtGlobal>

namespace qsc {

enum AndroidKeyeventAction : quint8 {
    AKEY_EVENT_ACTION_DOWN = 0,
    AKEY_EVENT_ACTION_UP = 1,
};

enum AndroidMotioneventAction : quint8 {
    AMOTION_EVENT_ACTION_DOWN = 0,
    AMOTION_EVENT_ACTION_UP = 1,
    AMOTION_EVENT_ACTION_MOVE = 2,
};

enum AndroidMotioneventButtons : quint32 {
    AMOTION_EVENT_BUTTON_PRIMARY = 1 << 0,
    AMOTION_EVENT_BUTTON_SECONDARY = 1 << 1,
    AMOTION_EVENT_BUTTON_TERTIARY = 1 << 2,
    AMOTION_EVENT_BUTTON_BACK = 1 << 3,
    AMOTION_EVENT_BUTTON_FORWARD = 1 << 4,
};

enum AndroidMetastate : quint32 {
    AMETA_NONE = 0,
    AMETA_SHIFT_ON = 0x1,
    AMETA_ALT_ON = 0x2,
    AMETA_CTRL_ON = 0x1000,
    AMETA_META_ON = 0x10000,
};

enum AndroidKeycode : quint32 {
    AKEYCODE_UNKNOWN = 0,
    AKEYCODE_HOME = 3,
    AKEYCODE_BACK = 4,
    AKEYCODE_VOLUME_UP = 24,
    AKEYCODE_VOLUME_DOWN = 25,
    AKEYCODE_POWER = 26,
    AKEYCODE_MENU = 82,
    AKEYCODE_APP_SWITCH = 187,
    AKEYCODE_CUT = 277,
    AKEYCODE_COPY = 278,
};

} // namespace qsc
