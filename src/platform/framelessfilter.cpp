/*
 * Both hooks do nothing: native events pass through and windows stay unchanged.
 */
#include "framelessfilter.h"

bool FramelessResizeFilter::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false;
}

void ensureThickFrame(QWindow *)
{
}
