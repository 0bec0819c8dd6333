// Native-event hooks of the frameless main window; both are empty on every
// platform. Off Windows the document's edge strips resize the window through
// QWindow::startSystemResize. On Windows the document leaves its edges to the
// native side (WM_NCHITTEST answered with framehittest.h's rule, WS_THICKFRAME
// kept), which is not written yet: there the window has no edge resizing.
#pragma once

#include <QAbstractNativeEventFilter>

class QWindow;

// Passes every native event through.
class FramelessResizeFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
};

// Leaves the window as it is; a Windows build would give it the resizable frame style here.
void ensureThickFrame(QWindow *window);
