// Language and layout values: the Chinese catalogue beside the program, a live
// switch re-translating an open document, a missing catalogue, and the stored
// scale and sidebar values with their limits.
#include "appidentity.h"
#include "services.h"
#include "services/languagemanagebridge.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks the shared LanguageManageBridge from backend::languageManage(). A fresh settings store
// starts in zh_CN and uses the catalogue found by translationFilePath. setCurrentLanguage swaps
// translators, stores the choice, emits languageChanged and, once an engine is given through
// setQmlEngine, makes open QML documents take the new texts. The instance outlives each test, so
// init clears QSettings to make every test start from the defaults. The layout getters return
// whatever the store holds at the moment of the call.
class TestLanguageManageBridge : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The zh_CN catalogue that missingCatalogueStaysEnglish renames away for the length of that
    // test.
    static QString catalogue() { return LanguageManageBridge::translationFilePath(QStringLiteral("zh_CN")); }

private slots:
    void initTestCase()
    {
        appidentity::apply();
        // Without the catalogue every Chinese check would fail for a build reason, so the run
        // stops here and prints the path it looked for.
        QVERIFY2(QFileInfo::exists(catalogue()), qPrintable(catalogue()));
    }
    void init() { QSettings().clear(); }

    void freshStoreStartsInChinese()
    {
        auto *lang = backend::languageManage();
        QCOMPARE(lang->getCurrentLanguage(), QStringLiteral("zh_CN"));
        QCOMPARE(lang->getCurrentRealLanguage(), QStringLiteral("zh_CN"));
        QCOMPARE(lang->getSupportLanguages(), QStringList({"zh_CN", "en"}));
        // Installs the translator for the stored language, here the default. Before this call,
        // translate returns the source text.
        lang->applyInitialLanguage();
        QVERIFY(lang->hasTranslator());
        QCOMPARE(QCoreApplication::translate("main", "Please select device first"), QStringLiteral("请先选择设备"));
    }

    void switchRetranslatesOpenDocument()
    {
        auto *lang = backend::languageManage();
        lang->applyInitialLanguage();
        QQmlEngine engine;
        // Registers the local engine so a language switch re-translates its documents. It is
        // unregistered at the end, before the engine is destroyed.
        lang->setQmlEngine(&engine);
        QQmlComponent component(&engine);
        // qsTr takes its context from the document's name.
        component.setData("import QtQml 2.15\nQtObject { property string text: qsTr(\"Operation completed\") }",
                          QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("main.qml"))));
        std::unique_ptr<QObject> doc(component.create());
        QVERIFY2(doc, qPrintable(component.errorString()));
        QCOMPARE(doc->property("text").toString(), QStringLiteral("操作完成"));

        QSignalSpy changed(lang, &LanguageManageBridge::languageChanged);
        lang->setCurrentLanguage(QStringLiteral("en"));
        // English works without a translator for the QML texts, which are written in English.
        QVERIFY(!lang->hasTranslator());
        QCOMPARE(doc->property("text").toString(), QStringLiteral("Operation completed"));
        // The backend's Chinese source texts have an English catalogue of their own.
        QCOMPARE(QCoreApplication::translate("DeviceListViewModelBridge", "请先选择设备"),
                 QStringLiteral("Please select a device first"));
        // One switch emits exactly one languageChanged, carrying the new code.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QStringLiteral("en"));
        // The choice is written to the settings store at once, so it survives a restart.
        QCOMPARE(QSettings().value("VarelConfig/language").toString(), QStringLiteral("en"));
        QCOMPARE(lang->getCurrentLanguage(), QStringLiteral("en"));

        lang->setCurrentLanguage(QStringLiteral("zh_CN"));
        // Switching back restores the Chinese texts in the document that is already open, without
        // creating it again.
        QCOMPARE(doc->property("text").toString(), QStringLiteral("操作完成"));
        QCOMPARE(QCoreApplication::translate("DeviceListViewModelBridge", "请先选择设备"),
                 QStringLiteral("请先选择设备"));
        lang->setQmlEngine(nullptr);
    }

    void missingCatalogueStaysEnglish()
    {
        const QString moved = catalogue() + QStringLiteral(".away");
        QVERIFY(QFile::rename(catalogue(), moved));
        struct Restore
        {
            QString from, to;
            // Renames the catalogue back on every exit path, so later tests find it again.
            ~Restore() { QFile::rename(from, to); }
        } restore{moved, catalogue()};

        auto *lang = backend::languageManage();
        // QTest fails the test if this warning is not emitted, so the failed load must be reported
        // with the catalogue path.
        QTest::ignoreMessage(QtWarningMsg, qPrintable("[language] translation load failed: " + catalogue()));
        lang->setCurrentLanguage(QStringLiteral("zh_CN"));
        QVERIFY(!lang->hasTranslator());
        QCOMPARE(QCoreApplication::translate("main", "Operation completed"), QStringLiteral("Operation completed"));
        // The current language stays zh_CN even though its catalogue could not load, and only the
        // texts stay untranslated.
        QCOMPARE(lang->getCurrentLanguage(), QStringLiteral("zh_CN"));
        QCOMPARE(lang->getLanguageName(lang->getCurrentLanguage()), QStringLiteral("简体中文"));
    }

    void languageNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("zh_CN") << "zh_CN"
                               << "简体中文";
        QTest::newRow("en") << "en"
                            << "English";
        // Any code other than zh_CN, including an unknown or empty one, is named English.
        QTest::newRow("unknown") << "fr"
                                 << "English";
        QTest::newRow("empty") << ""
                               << "English";
    }
    void languageNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(backend::languageManage()->getLanguageName(code), name);
    }

    void layoutValues_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("sidebar");
        // The rows show the rule. A positive stored value v gives a scale of v/100, while a value
        // of zero or below gives 1.0. The sidebar width takes v only from 100 up and uses 326
        // below that.
        QTest::newRow("nothing stored") << QVariant() << 1.0 << 326;
        QTest::newRow("zero") << QVariant(0) << 1.0 << 326;
        QTest::newRow("negative") << QVariant(-20) << 1.0 << 326;
        QTest::newRow("80") << QVariant(80) << 0.8 << 326;
        QTest::newRow("99") << QVariant(99) << 0.99 << 326;
        QTest::newRow("100") << QVariant(100) << 1.0 << 100;
        QTest::newRow("150") << QVariant(150) << 1.5 << 150;
        QTest::newRow("400") << QVariant(400) << 4.0 << 400;
    }
    void layoutValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(qreal, scale);
        QFETCH(int, sidebar);
        // An invalid QVariant leaves the store empty, so the getters fall back to their defaults.
        if (stored.isValid()) {
            QSettings s;
            s.setValue("VarelConfig/menuScale", stored);
            s.setValue("VarelConfig/windowScale", stored);
            s.setValue("VarelConfig/sidebarWidth", stored);
        }
        auto *lang = backend::languageManage();
        QCOMPARE(lang->getMenuScale(), scale);
        QCOMPARE(lang->getWindowScale(), scale);
        QCOMPARE(lang->getSidebarWidth(), sidebar);
    }
};

QTEST_GUILESS_MAIN(TestLanguageManageBridge)
#include "tst_languagemanagebridge.moc"
