// Native-event side of the frameless main window: on Windows it keeps the
// resizable frame style and answers the non-client messages with the edge
// rule of framehittest.h. Elsewhere the window is resized through
// QWindow::startSystemResize and this filter passes every event through.
#pragma once

#include <QAbstractNativeEventFilter>

class QWindow;

class FramelessResizeFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
};

// Gives one top-level window the resizable frame style where the platform has one.
void ensureThickFrame(QWindow *window);
