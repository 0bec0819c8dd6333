/*
 * Classifies a cursor point against a window's four edges, each an 8-pixel band on both sides of
 * the edge line. It returns the matching resize code, and corners take precedence over single
 * sides.
 */
#include "framehittest.h"

#include <cstdlib>

namespace platform {

FrameHit frameHitTest(QPoint cursor, int left, int top, int right, int bottom, bool maximized)
{
    if (maximized)
        return FrameHit::None;
    // For example, with left 100, cursor x 92 or 108 is near the left edge; x 109 is not.
    const bool nearLeft = std::abs(cursor.x() - left) <= kFrameBorder;
    const bool nearRight = std::abs(cursor.x() - right) <= kFrameBorder;
    const bool nearTop = std::abs(cursor.y() - top) <= kFrameBorder;
    const bool nearBottom = std::abs(cursor.y() - bottom) <= kFrameBorder;

    // Corners first: a point near two sides resizes both.
    if (nearLeft && nearTop)
        return FrameHit::TopLeft;
    if (nearRight && nearTop)
        return FrameHit::TopRight;
    if (nearLeft && nearBottom)
        return FrameHit::BottomLeft;
    if (nearRight && nearBottom)
        return FrameHit::BottomRight;
    if (nearLeft)
        return FrameHit::Left;
    if (nearRight)
        return FrameHit::Right;
    if (nearTop)
        return FrameHit::Top;
    if (nearBottom)
        return FrameHit::Bottom;
    return FrameHit::None;
}

} // namespace platform
