// The language choice and three layout values of the settings store. Installs
// the Chinese translation at start and on every switch, and re-translates the
// open documents at once so a switch needs no restart.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QQmlEngine;
class QTranslator;

class LanguageManageBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinSidebarWidth = 100;
    // Stored scales outside this range (hand edits, other versions) are
    // brought to its nearest end; 0 or less still means 100.
    static constexpr int kMinScalePercent = 50;
    static constexpr int kMaxScalePercent = 400;

    // One per process: backend::languageManage().
    explicit LanguageManageBridge(QObject *parent = nullptr);
    ~LanguageManageBridge() override;

    Q_INVOKABLE QStringList getSupportLanguages() const;
    Q_INVOKABLE QString getLanguageName(const QString &code) const;
    Q_INVOKABLE QString getCurrentLanguage() const;
    Q_INVOKABLE QString getCurrentRealLanguage() const;
    Q_INVOKABLE void setCurrentLanguage(const QString &code);
    Q_INVOKABLE qreal getMenuScale() const;
    Q_INVOKABLE qreal getWindowScale() const;
    Q_INVOKABLE int getSidebarWidth() const;

    void applyInitialLanguage();
    void setQmlEngine(QQmlEngine *engine);
    // The catalogue file: beside the program, else in the installed data
    // folder; the path beside the program when neither exists.
    static QString translationFilePath(const QString &code);

    // The settings store is outside input: these keep its layout values
    // within what the screen can show. `screenWidth` is the available width
    // of the screen the main window opens on (0: unknown).
    static int sidebarWidthFor(int stored, int screenWidth);
    static qreal scaleFor(int storedPercent);
    // The Chinese translator; English has none of its own.
    bool hasTranslator() const { return m_translator != nullptr; }

signals:
    void languageChanged(const QString &code);

private:
    void installTranslator(const QString &code);

    std::unique_ptr<QTranslator> m_translator;
    // In English, the backend's Chinese source texts in English (en.qm).
    std::unique_ptr<QTranslator> m_backendEnglish;
    QPointer<QQmlEngine> m_engine;
};
