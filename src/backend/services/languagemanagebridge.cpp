/*
 * Reads the language and three layout values from the settings store and keeps at most one
 * translator installed at a time: the Chinese catalogue for zh_CN, the English catalogue of
 * backend messages for any other code. A switch stores the code, swaps the translator and asks the
 * registered engine to re-translate, and layout values pass through the static clamps before the
 * documents see them.
 */
#include "services/languagemanagebridge.h"

#include "configtable.h"
#include "datapaths.h"
#include "settingsstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QScreen>
#include <QTranslator>

#include <algorithm>

namespace {

const QString kChinese = QStringLiteral("zh_CN");
const QString kEnglish = QStringLiteral("en");
qreal percentScale(config::Key key)
{
    return LanguageManageBridge::scaleFor(config::value<int>(key));
}

// The table's own default, not the stored value, so a bad stored width always has a fixed
// fallback.
int defaultSidebarWidth()
{
    return config::fallback<int>(config::Key::SidebarWidth);
}

// The sidebar may take at most this share of the screen, so the grid keeps
// the rest.
constexpr int kSidebarScreenDivisor = 2;

} // namespace

LanguageManageBridge::LanguageManageBridge(QObject *parent)
    : QObject(parent)
{
}

LanguageManageBridge::~LanguageManageBridge()
{
    // Both are taken out of the application's list before the unique pointers delete them, so the
    // application never keeps a pointer to a destroyed translator.
    for (const auto *translator : {m_translator.get(), m_backendEnglish.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(const_cast<QTranslator *>(translator));
    }
}

QStringList LanguageManageBridge::getSupportLanguages() const
{
    return {kChinese, kEnglish};
}

QString LanguageManageBridge::getLanguageName(const QString &code) const
{
    return code == kChinese ? QStringLiteral("简体中文") : QStringLiteral("English");
}

QString LanguageManageBridge::getCurrentLanguage() const
{
    const QString code = config::value<QString>(config::Key::Language);
    return code.isEmpty() ? kChinese : code;
}

QString LanguageManageBridge::getCurrentRealLanguage() const
{
    return getCurrentLanguage();
}

QString LanguageManageBridge::translationFilePath(const QString &code)
{
    return platform::programFilePath(code + QStringLiteral(".qm"));
}

int LanguageManageBridge::sidebarWidthFor(int stored, int screenWidth)
{
    // Worked cases: stored 80 gives the default; screen 0 caps at twice the default; screen 1920
    // caps at max(100, 960) = 960, so 1200 becomes 960; screen 150 still allows 100.
    if (stored < kMinSidebarWidth)
        return defaultSidebarWidth();
    if (screenWidth <= 0)
        return std::min(stored, defaultSidebarWidth() * 2);
    const int most = std::max(kMinSidebarWidth, screenWidth / kSidebarScreenDivisor);
    return std::min(stored, most);
}

qreal LanguageManageBridge::scaleFor(int storedPercent)
{
    // 30 gives 0.5, 125 gives 1.25, 500 gives 4.0.
    if (storedPercent <= 0)
        return 1.0;
    return std::clamp(storedPercent, kMinScalePercent, kMaxScalePercent) / 100.0;
}

void LanguageManageBridge::installTranslator(const QString &code)
{
    // Both slots are emptied first, so a switch never leaves two catalogues stacked.
    for (auto *slot : {&m_translator, &m_backendEnglish}) {
        if (*slot) {
            QCoreApplication::removeTranslator(slot->get());
            slot->reset();
        }
    }
    // English is the documents' source language; only the backend's Chinese
    // messages need a catalogue, and without it they stay Chinese.
    if (code != kChinese) {
        // Any code but zh_CN, unknown ones too, takes this path; a missing en.qm leaves only a log
        // line and no translator.
        auto english = std::make_unique<QTranslator>();
        const QString path = translationFilePath(kEnglish);
        if (english->load(path)) {
            QCoreApplication::installTranslator(english.get());
            m_backendEnglish = std::move(english);
        } else {
            qInfo().noquote() << "[language] no English catalogue of the backend's messages:" << path;
        }
        return;
    }
    const QString path = translationFilePath(code);
    auto translator = std::make_unique<QTranslator>();
    // A failed Chinese load leaves no translator, so hasTranslator stays false.
    if (!translator->load(path)) {
        qWarning().noquote() << "[language] translation load failed:" << path;
        return;
    }
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    qInfo().noquote() << "[language] translation loaded:" << path;
}

void LanguageManageBridge::applyInitialLanguage()
{
    installTranslator(getCurrentLanguage());
}

void LanguageManageBridge::setQmlEngine(QQmlEngine *engine)
{
    m_engine = engine;
}

void LanguageManageBridge::setCurrentLanguage(const QString &code)
{
    // Stored and synced before the translator swap; retranslate re-evaluates the documents'
    // translated strings only when an engine was set, and the code itself is not checked.
    config::write(config::Key::Language, code);
    varelSettings()->sync();
    installTranslator(code);
    if (m_engine)
        m_engine->retranslate();
    emit languageChanged(code);
    qInfo().noquote() << "[language] switched to" << code;
}

qreal LanguageManageBridge::getMenuScale() const
{
    return percentScale(config::Key::MenuScale);
}

qreal LanguageManageBridge::getWindowScale() const
{
    return percentScale(config::Key::WindowScale);
}

int LanguageManageBridge::getSidebarWidth() const
{
    const int width = config::value<int>(config::Key::SidebarWidth);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // No primary screen passes 0, which sidebarWidthFor treats as an unknown width.
    return sidebarWidthFor(width, screen ? screen->availableGeometry().width() : 0);
}
