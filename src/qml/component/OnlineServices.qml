import QtQuick 2.15
import UIBase 1.0
import VarelGroupControl 1.0
import "../popup"
import "../window"

// The main window's side of the online services: it applies the link
// configuration at start and after every fetch, checks for an update once
// the window is up, offers a newer version five seconds later, and runs the
// download window. It also gives "Open browser" its command line.
Item {
    id: services

    property var mainWindow: null
    // The offer in waiting: { version, must, notes, url, downcode }.
    property var offer: null
    readonly property alias offerPopup: offerPopup
    readonly property alias upgradeWindow: upgradeWindow
    readonly property alias offerTimer: offerTimer

    // The text of an offer without notes of its own; every value is shown as text.
    function offerText(o) {
        if (o.notes && o.notes.length > 0)
            return o.notes
        var url = escapeHtml(o.url)
        return qsTr("<html>Please update the version %1<br/><br/>Download link: <a style='color:%4;' href='%2'>%2</a><br/><br/>Extracted code: %3</html>")
            .arg(escapeHtml(o.version)).arg(url).arg(escapeHtml(o.downcode)).arg(String(FluentTheme.textEditSelected))
    }
    function escapeHtml(text) {
        return String(text || "").replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            .replace(/'/g, "&#39;").replace(/"/g, "&quot;")
    }

    // The phone-side command of "Open browser": the page address as one quoted word.
    function browserShellCommand() {
        var url = typeof LinkConfig !== "undefined" ? LinkConfig.browserUrl() : ""
        return "input keyevent 3 && am start -a android.intent.action.VIEW -d '" + url.replace(/'/g, "'\\''") + "'"
    }

    function applyConfig(config) {
        if (mainWindow && config)
            mainWindow.applyLinkConfig(config)
    }

    function showOffer() {
        if (!offer)
            return
        offerPopup.must = offer.must
        offerPopup.message = offerText(offer)
        offerPopup.open()
    }

    function takeOffer() {
        if (!offer)
            return
        if (UpdateBridge.canInstallInApp(offer.url)) {
            if (mainWindow)
                mainWindow.hide()
            upgradeWindow.show()
            upgradeWindow.raise()
            upgradeWindow.startDownload(offer.url)
            return
        }
        if (/^https?:\/\//i.test(offer.url))
            Qt.openUrlExternally(offer.url)
        if (offer.must)
            Qt.quit()
    }

    Component.onCompleted: {
        if (typeof LinkConfig !== "undefined")
            applyConfig(LinkConfig.config())
        startCheck.start()
    }

    // After the rest of the window's start-up.
    Timer {
        id: startCheck
        interval: 0
        onTriggered: UpdateBridge.checkForUpdate()
    }

    Timer {
        id: offerTimer
        objectName: "updateOfferTimer"
        interval: 5000
        onTriggered: services.showOffer()
    }

    Connections {
        target: typeof LinkConfig !== "undefined" ? LinkConfig : null
        function onConfigReady(config) { services.applyConfig(config) }
    }

    Connections {
        target: UpdateBridge
        function onUpdateAvailable(version, must, notes, url, downcode) {
            if (services.mainWindow) {
                services.mainWindow.updateVersion = version
                services.mainWindow.updateUrl = url
            }
            services.offer = { version: version, must: must, notes: notes, url: url, downcode: downcode }
            offerTimer.restart()
        }
        function onNoUpdate() { console.info("[Update] already up to date") }
        function onUpdateCheckFailed(error) { console.info("[Update] check failed:", error) }
    }

    UpdateOfferPopup {
        id: offerPopup
        onTaken: services.takeOffer()
        onSkipped: {
            if (services.offer)
                UpdateBridge.setSkipVersion(services.offer.version)
        }
    }

    UpgradeWindow {
        id: upgradeWindow
        onCancelled: {
            if (services.mainWindow) {
                services.mainWindow.show()
                services.mainWindow.raise()
            }
        }
    }
}
