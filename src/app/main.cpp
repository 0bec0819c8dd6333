// Entry point: application identity, the debug log, backend objects, the
// Qt Quick engine with the main document, the first device scan and the
// automatic mirroring of connected phones.
#include "appidentity.h"
#include "automation/automationcontrol.h"
#include "automation/headless.h"
#include "bridge.h"
#include "configtable.h"
#include "datapaths.h"
#include "devicelist/automirror.h"
#include "devicelist/devicelistmodel.h"
#include "devicelist/qmldevice.h"
#include "discovery/devicemanager.h"
#include "discovery/setupcheck.h"
#include "framelessfilter.h"
#include "logging.h"
#include "mirror/mirrormanager.h"
#include "scenegraphbackend.h"
#include "services/languagemanagebridge.h"
#include "startupargs.h"
#include "termination.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The set-up problems banner over the main window's content, from the same
// place as the main document.
void attachSetupBanner(QQmlApplicationEngine &engine, const QUrl &mainUrl)
{
    // Only the first root object is used, and only when it is a window; otherwise no banner is
    // added.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return;
    // The banner path is resolved against mainUrl, so it comes from disk or from resources in the
    // same way main.qml did.
    QQmlComponent component(&engine, mainUrl.resolved(QUrl(QStringLiteral("component/SetupProblemBanner.qml"))));
    // beginCreate lets the item get its parents before completeCreate runs its bindings and
    // completion handlers.
    QObject *object = component.beginCreate(engine.rootContext());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qWarning().noquote() << "[setup] problem banner not loaded:" << component.errorString();
        delete object;
        return;
    }
    // setParent hands the item to the content item for deletion, and setParentItem places it in
    // the scene.
    item->setParent(window->contentItem());
    item->setParentItem(window->contentItem());
    component.completeCreate();
}

} // namespace

int main(int argc, char *argv[])
{
    // Answered before the application object, which needs a display.
    const startupargs::EarlyAnswer early =
        startupargs::earlyAnswer(argc, argv, appidentity::displayName().toUtf8(), appidentity::kVersion);
    // The answer's exit code is zero as earlyAnswer builds it, so both help and version exit
    // successfully.
    if (early.handled) {
        std::fputs(early.text.constData(), stdout);
        return early.exitCode;
    }

    // Qt reads this attribute when the application object is constructed, so it must be set before
    // that.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    appidentity::apply();

    // The console without a window, for machines with no display.
    const automation::ServeOptions serve = automation::serveOptions(argc, argv);
    // Headless mode returns here, so none of the window setup below runs for it.
    if (serve.serve)
        return automation::runHeadless(argc, argv, serve);

    // QGuiApplication keeps references to argc and argv: both must outlive it.
    static QByteArrayList args = startupargs::withAngle(argc, argv);
    static std::vector<char *> argvOut;
    for (QByteArray &arg : args)
        argvOut.push_back(arg.data());
    argvOut.push_back(nullptr);
    static int argcOut = args.size();

    QGuiApplication app(argcOut, argvOut.data());
    FramelessResizeFilter frameFilter;
    app.installNativeEventFilter(&frameFilter);
    platform::quitOnTerminationSignals(&app);

    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPointSizeF(10.5);
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);

    const QString appDir = QCoreApplication::applicationDirPath();
    // If the file cannot be opened, no handler is installed and messages keep Qt's default output.
    const QString logPath = platform::debugLogPath(appDir, qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
    if (logging::open(logPath)) {
        qInfo("=== varel launch begin ===");
        qInfo().noquote() << "[startup] log file:" << logPath;
    }

    // The language and the renderer are settled before any window exists, because the renderer
    // choice must precede the first window.
    backend::languageManage()->applyInitialLanguage();
    scenegraphbackend::chooseForThisMachine();

    const QIcon icon(QStringLiteral(":/image/tray/logo.png"));
    if (!icon.isNull())
        app.setWindowIcon(icon);

    // Services and registered types must exist before main.qml is loaded below.
    backend::buildServices();
    backend::registerTypes();

    QQmlApplicationEngine engine;
    backend::languageManage()->setQmlEngine(&engine);
    engine.addImportPath(appDir);
    engine.addImportPath(appDir + QStringLiteral("/qml"));
    const QString pluginDir = appDir + QStringLiteral("/qml_plugins");
    if (QFileInfo(pluginDir).isDir()) {
        engine.addImportPath(pluginDir);
        // Also exported to the environment, so that QML engines reading QML2_IMPORT_PATH see the
        // plugin folder too.
        qputenv("QML2_IMPORT_PATH", pluginDir.toUtf8());
    }

    const bool embedVerbose = qEnvironmentVariableIsSet("VAREL_EMBED_VERBOSE");
    QUrl mainUrl;
    const QString localMain = appDir + QStringLiteral("/qml/main.qml");
    // A plain main.qml beside the program wins over the one in resources; only the resource case
    // adds the qrc import paths.
    if (QFileInfo::exists(localMain)) {
        mainUrl = QUrl::fromLocalFile(localMain);
        if (embedVerbose)
            qInfo("[QmlEmbed] load mode=FILE (plain qml present)");
    } else {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImportPath(QStringLiteral("qrc:/qml"));
        mainUrl = QUrl(QStringLiteral("qrc:/qml/main.qml"));
        if (embedVerbose)
            qInfo("[QmlEmbed] load mode=QRC (compiled bytecode)");
    }
    engine.load(mainUrl);
    // With no root objects, the log is closed and the process exits with -1 before any scan
    // starts.
    if (engine.rootObjects().isEmpty()) {
        qCritical("Failed to load QML, no root objects");
        logging::close();
        return -1;
    }
    for (QObject *root : engine.rootObjects())
        ensureThickFrame(qobject_cast<QWindow *>(root));

    attachSetupBanner(engine, mainUrl);
    // The first device scan and the setup check run only after main.qml has loaded and the banner
    // is attached.
    backend::deviceManager()->scanNow();
    backend::setupCheck()->run();
    qInfo().noquote() << appidentity::displayName() << "started OK, roots:" << engine.rootObjects().size()
                      << "devices:" << backend::sharedModel()->rowCount();

    const bool autoMirror = config::value<bool>(config::Key::AutoMirror);
    qInfo() << "[startup] autoMirror config =" << autoMirror;
    // The main document switches it whenever the setting changes.
    backend::autoMirror()->setEnabled(autoMirror);
    backend::automationControl()->applySettings();

    const int code = app.exec();
    // Automation is stopped after the event loop ends but before the log closes, so anything it
    // logs while stopping still reaches the file.
    backend::automationControl()->stop();
    qInfo("=== varel exit (code %d) ===", code);
    logging::close();
    return code;
}
