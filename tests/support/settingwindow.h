// The settings window alone on a display, loaded the way the program loads it
// (header only, for the user-interface tests).
#pragma once

#include "bridge.h"
#include "services/languagemanagebridge.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

namespace testsupport {

// Shown at (20, 20) and exposed; null with `error` set otherwise. The engine
// is made as a child of `parent` and is the language's engine from then on.
inline QQuickWindow *openSettingWindow(QObject *parent, QQmlEngine **engine, QString *error)
{
    *engine = new QQmlEngine(parent);
    (*engine)->addImportPath(QStringLiteral("qrc:/"));
    (*engine)->addImportPath(QStringLiteral("qrc:/qml"));
    backend::registerTypes();
    backend::languageManage()->setQmlEngine(*engine);
    QQmlComponent component(*engine, QUrl(QStringLiteral("qrc:/qml/window/SettingWindow.qml")));
    auto *window = qobject_cast<QQuickWindow *>(component.create());
    if (!window) {
        *error = component.errorString();
        return nullptr;
    }
    window->setPosition(20, 20);
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) {
        *error = QStringLiteral("the settings window was not exposed");
        return nullptr;
    }
    return window;
}

} // namespace testsupport
