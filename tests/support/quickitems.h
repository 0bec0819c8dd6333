// Finding and pointing at Qt Quick items in the user-interface tests (header
// only). Items that views and repeaters make have no QObject parent, so the
// searches also walk the visual tree.
#pragma once

#include <QList>
#include <QPoint>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>
#include <QtDebug>

namespace quickitems {

// The visual root under a window, an item or a popup (its content item); null otherwise.
inline QQuickItem *visualRoot(QObject *root)
{
    if (auto *w = qobject_cast<QQuickWindow *>(root))
        return w->contentItem();
    if (auto *item = qobject_cast<QQuickItem *>(root))
        return item;
    return root ? qvariant_cast<QQuickItem *>(root->property("contentItem")) : nullptr;
}

// The first item of that name: among QObject children first, then through the visual tree, breadth first.
inline QQuickItem *find(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (auto *found = root->findChild<QQuickItem *>(name))
        return found;
    QList<QQuickItem *> queue;
    if (QQuickItem *top = visualRoot(root))
        queue << top;
    while (!queue.isEmpty()) {
        QQuickItem *it = queue.takeFirst();
        if (it->objectName() == name)
            return it;
        queue << it->childItems();
    }
    return nullptr;
}

// Every visible item of that name in the visual tree under `root`.
inline QList<QQuickItem *> findVisible(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    QList<QQuickItem *> queue;
    if (root)
        queue << root->childItems();
    while (!queue.isEmpty()) {
        QQuickItem *it = queue.takeFirst();
        if (it->objectName() == name && it->isVisible())
            out << it;
        queue << it->childItems();
    }
    return out;
}

// A point of an item, given as fractions of its size, in window coordinates.
inline QPoint at(const QQuickItem *item, qreal fx = 0.5, qreal fy = 0.5)
{
    return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
}

// A JavaScript expression in the QML context of `scope`; errors are logged and give an invalid value.
inline QVariant evaluate(QObject *scope, const QString &js)
{
    QQmlExpression expr(qmlContext(scope), scope, js);
    const QVariant v = expr.evaluate();
    if (expr.hasError())
        qWarning() << expr.error().toString();
    return v;
}

} // namespace quickitems
