// Runner of the Qt Quick tests in this folder: the program's identity and
// backend types, the resource import paths, and a small store helper so a
// test can prepare and read the settings store the way the backend does.
#include "appidentity.h"
#include "bridge.h"
#include "settingsstore.h"

#include <QFile>
#include <QQmlEngine>
#include <QRawFont>
#include <QSettings>
#include <QtQuickTest>

class TestStore : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE void clear() { varelSettings()->clear(); }
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value) { varelSettings()->setValue(key, value); }
    Q_INVOKABLE QVariant value(const QString &key) const { return varelSettings()->value(key); }
    Q_INVOKABLE bool contains(const QString &key) const { return varelSettings()->contains(key); }
};

// Whether the embedded icon font itself draws a character, with no fallback
// font standing in.
class FontProbe : public QObject
{
    Q_OBJECT

public:
    Q_INVOKABLE bool iconFontCovers(const QString &text) const
    {
        QFile file(QStringLiteral(":/qml/font/FluentSystemIcons-Resizable.ttf"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QRawFont font(file.readAll(), 16);
        const QVector<uint> codePoints = text.toUcs4();
        if (!font.isValid() || codePoints.isEmpty())
            return false;
        for (uint cp : codePoints) {
            if (!font.supportsCharacter(cp))
                return false;
        }
        return true;
    }
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup() { appidentity::apply(); }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->addImportPath(QStringLiteral("qrc:/qml"));
        backend::registerTypes();
        qmlRegisterSingletonType<TestStore>("TestSupport", 1, 0, "TestStore",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new TestStore; });
        qmlRegisterSingletonType<FontProbe>("TestSupport", 1, 0, "FontProbe",
                                            [](QQmlEngine *, QJSEngine *) -> QObject * { return new FontProbe; });
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_uibase, Setup)

#include "tst_uibase.moc"
