// libFuzzer target: the phone's "dumpsys clipboard" answer as the clipboard
// sync reads it, through the program's own QML component. Whatever the phone
// prints, the text taken is one line's worth (no line break), trimmed, drawn
// from the answer itself, and a text the sync accepts is short and not "null".
// It runs without leak checks: the script engine keeps its heap between
// inputs until it collects it, and the engine and the component live until
// exit, which is no leak either.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariant>
#include <QtQml>

#include <memory>

static void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

static void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

static QObject *g_sync = nullptr;

// Also at exit: libFuzzer's -detect_leaks=0 covers only the runs of inputs.
extern "C" int __lsan_is_turned_off() { return 1; }

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    qInstallMessageHandler(quiet);
    // The component only names the command service; the parsing never calls it.
    qmlRegisterSingletonType<QObject>("VarelGroupControl", 1, 0, "AdbCommandBridge",
                                      [](QQmlEngine *, QJSEngine *) -> QObject * { return new QObject; });
    static QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(VAREL_SOURCE_DIR
                                                                        "/src/qml/component/ClipboardSync.qml")));
    g_sync = component.create();
    if (!g_sync) {
        fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        __builtin_trap();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QVariant text;
    check(QMetaObject::invokeMethod(g_sync, "clipboardTextOf", Q_RETURN_ARG(QVariant, text),
                                    Q_ARG(QVariant, output)));
    const QString taken = text.toString();
    check(!taken.contains(QLatin1Char('\n')) && !taken.contains(QLatin1Char('\r')));
    check(taken == taken.trimmed());
    check(taken.size() <= output.size());
    check(taken.isEmpty() || output.contains(taken));
    QVariant accepted;
    check(QMetaObject::invokeMethod(g_sync, "acceptClipboardText", Q_RETURN_ARG(QVariant, accepted),
                                    Q_ARG(QVariant, taken)));
    if (accepted.toBool())
        check(!taken.isEmpty() && taken != QLatin1String("null") && taken.size() < 2000);
    return 0;
}
