/*
 * Probes OpenGL by creating a context and making it current on an offscreen surface. When that
 * fails, it switches Qt Quick to the software scene graph, unless the environment has already
 * chosen a backend.
 */
#include "scenegraphbackend.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtGlobal>

namespace scenegraphbackend {

bool openGlWorks()
{
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    // The surface takes the context's format so that makeCurrent can succeed on it.
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

bool chooseForThisMachine()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QMLSCENE_DEVICE"))
        return false;
    if (openGlWorks())
        return false;
    qWarning("[startup] OpenGL is not available here; drawing with the software renderer");
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    return true;
}

} // namespace scenegraphbackend
