#include "framelessfilter.h"

#include <QWindow>

bool FramelessResizeFilter::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false;
}

void ensureThickFrame(QWindow *window)
{
    if (!window || !window->handle())
        return;
}
