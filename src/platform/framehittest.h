// Which resize area of a frameless window a cursor point falls into. Pure
// logic for a Windows native filter (framelessfilter.h, not written yet); the
// document's own edge strips use the same 8-px border.
#pragma once

#include <QPoint>
#include <QRect>

namespace platform {

// Values are the Windows hit-test codes, so the native filter can return them
// unchanged.
enum class FrameHit {
    None = 0,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

constexpr int kFrameBorder = 8;

// `windowRect` uses the native convention: right and bottom are the first
// coordinates outside the window. A maximised window has no resize areas.
FrameHit frameHitTest(QPoint cursor, int left, int top, int right, int bottom, bool maximized);

} // namespace platform
