#include "services/languagemanagebridge.h"

#include "appidentity.h"
#include "datapaths.h"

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
const QString kLanguageKey = QStringLiteral("VarelConfig/language");

qreal percentScale(const QString &key)
{
    return LanguageManageBridge::scaleFor(varelSettings()->value(key, 100).toInt());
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
    for (const auto *translator : {m_translator.get(), m_backendEnglish.get()}) {
        if (translator)
            QCoreApplication::removeTranslator(const_cast<QTranslator *>(translator));
    }
}

LanguageManageBridge *LanguageManageBridge::instance()
{
    static LanguageManageBridge *self = new LanguageManageBridge;
    return self;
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
    const QString code = varelSettings()->value(kLanguageKey).toString();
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
    if (stored < kMinSidebarWidth)
        return kDefaultSidebarWidth;
    if (screenWidth <= 0)
        return std::min(stored, kDefaultSidebarWidth * 2);
    const int most = std::max(kMinSidebarWidth, screenWidth / kSidebarScreenDivisor);
    return std::min(stored, most);
}

qreal LanguageManageBridge::scaleFor(int storedPercent)
{
    if (storedPercent <= 0)
        return 1.0;
    return std::clamp(storedPercent, kMinScalePercent, kMaxScalePercent) / 100.0;
}

void LanguageManageBridge::installTranslator(const QString &code)
{
    for (auto *slot : {&m_translator, &m_backendEnglish}) {
        if (*slot) {
            QCoreApplication::removeTranslator(slot->get());
            slot->reset();
        }
    }
    // English is the documents' source language; only the backend's Chinese
    // messages need a catalogue, and without it they stay Chinese.
    if (code != kChinese) {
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
    {
        auto settings = varelSettings();
        settings->setValue(kLanguageKey, code);
        settings->sync();
    }
    installTranslator(code);
    if (m_engine)
        m_engine->retranslate();
    emit languageChanged(code);
    qInfo().noquote() << "[language] switched to" << code;
}

qreal LanguageManageBridge::getMenuScale() const
{
    return percentScale(QStringLiteral("VarelConfig/menuScale"));
}

qreal LanguageManageBridge::getWindowScale() const
{
    return percentScale(QStringLiteral("VarelConfig/windowScale"));
}

int LanguageManageBridge::getSidebarWidth() const
{
    const int width = varelSettings()->value(QStringLiteral("VarelConfig/sidebarWidth"), kDefaultSidebarWidth).toInt();
    const QScreen *screen = QGuiApplication::primaryScreen();
    return sidebarWidthFor(width, screen ? screen->availableGeometry().width() : 0);
}
