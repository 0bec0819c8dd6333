// Helpers of the menu and group-panel runs over MainWindowWorld (header
// only): evaluating in the main document, finding menu entries and clicking
// them as a user would, the toast's text and the four looks' screenshots.
#pragma once

#include "mainwindowworld.h"
#include "quickitems.h"

#include <QDir>

// The shared window world, with the lookups, clicks, selection helpers and four-look screenshots
// that the menu and group-panel tests use.
struct MenuWorld : MainWindowWorld
{
    QVariant eval(const QString &js) const { return quickitems::evaluate(window, js); }
    QObject *config() const { return qvariant_cast<QObject *>(window->property("config")); }
    QObject *object(const QString &name) const { return window->findChild<QObject *>(name); }
    QQuickItem *item(const QString &name) const { return window->findChild<QQuickItem *>(name); }
    // An entry or item inside a menu (menus keep their entries as children).
    static QQuickItem *entry(QObject *menu, const QString &name)
    {
        // A null menu yields null, so a lookup on a menu that was not found just fails its
        // QVERIFY.
        return menu ? menu->findChild<QQuickItem *>(name) : nullptr;
    }
    QString toastText() const
    {
        QObject *t = object(QStringLiteral("mainToast"));
        return t ? t->property("message").toString() : QString();
    }
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::mouseClick(window, button, modifiers, at(target, 0.5, 0.5));
    }
    void hover(QQuickItem *target) const { QTest::mouseMove(window, at(target, 0.5, 0.5)); }
    QQuickItem *strip(int phone) const
    {
        QQuickItem *t = tile(phone);
        // A missing tile gives an empty list to scan; the first child named "tileStrip" is
        // returned.
        for (QQuickItem *child : t ? t->findChildren<QQuickItem *>() : QList<QQuickItem *>()) {
            if (child->objectName() == QLatin1String("tileStrip"))
                return child;
        }
        return nullptr;
    }
    void selectOnly(const QList<int> &phones) const
    {
        // Every phone is set to selected exactly when its index is listed; an empty list clears
        // the whole selection.
        for (int i = 0; i < sim->phoneCount(); ++i)
            device(i)->setSelect(phones.contains(i));
    }
    QStringList selectedPhones() const
    {
        QStringList out;
        // Indices come out ascending as strings, e.g. {"0", "2"}, ready to compare with a sorted
        // list.
        for (int i = 0; i < sim->phoneCount(); ++i) {
            if (device(i) && device(i)->select())
                out << QString::number(i);
        }
        return out;
    }
    // The four looks, each as `<prefix>-<dark|light>-<en|zh>.png`; `show` opens what is shot.
    bool shootLooks(const QString &prefix, const std::function<void()> &show, const std::function<void()> &hide)
    {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        for (bool dark : {true, false}) {
            for (const QString &lang : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
                // Stops with false at the first look that cannot be applied or saved, without
                // calling hide for that look.
                if (!applyLook(window, dark, lang))
                    return false;
                QTest::qWait(150);
                show();
                QTest::qWait(500);
                // zh_CN is shortened to "zh" in the name, e.g. prefix "devicemenu" gives
                // devicemenu-light-zh.png.
                const QString file =
                    QStringLiteral(SCREENSHOT_DIR "/%1-%2-%3.png")
                        .arg(prefix, dark ? QStringLiteral("dark") : QStringLiteral("light"),
                             lang == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh"));
                if (!window->grabWindow().save(file))
                    return false;
                hide();
                QTest::qWait(150);
            }
        }
        // Leaves the window in the dark English look once all four have been shot.
        applyLook(window, true, QStringLiteral("en"));
        return true;
    }
};
