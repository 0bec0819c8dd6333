import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.2
import UIBase 1.0
import VarelGroupControl 1.0
import TestSupport 1.0

// Behaviour and look the control set fixes: activation of a combo row, the
// switch, the close filter and fixed size of the frameless window, accent
// colours, the theme switch reaching open windows, menus and tool tips, and
// the icon glyph map drawing from the embedded font.
// TestCase itself is invisible; controls under test live in this item.
Item {
    id: root
    width: 400
    height: 400

TestCase {
    id: testCase
    name: "Controls"
    when: windowShown

    Component {
        id: comboComponent
        FluentComboBox {
            width: 120
            model: ["Alpha", "Beta", "Gamma"]
        }
    }
    Component {
        id: switchComponent
        FluentSwitch { text: "Switch" }
    }
    Component {
        id: windowComponent
        FluentFramelessWindow {
            width: 300
            height: 200
        }
    }
    Component {
        id: buttonComponent
        FluentFilledButton { text: "Apply" }
    }
    Component {
        id: toolTipHost
        Item {
            width: 100
            height: 30
            property alias tip: tip
            FluentToolTip { id: tip; text: "tip" }
        }
    }
    Component {
        id: menuComponent
        FluentMenu {
            FluentMenuItem { text: "One" }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: toastComponent
        FluentToast {}
    }

    function cleanup() {
        FluentTheme.setThemeStyle(FluentTheme.Dark)
    }

    function test_comboReportsActivation() {
        var combo = createTemporaryObject(comboComponent, root)
        compare(combo.height, 30)
        compare(combo.currentIndex, 0)
        var spy = createTemporaryObject(spyComponent, testCase, { target: combo, signalName: "activated" })
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        compare(combo.popup.y, combo.height)
        compare(combo.popup.width, combo.width)
        var list = combo.popup.contentItem
        tryVerify(function () { return list.itemAtIndex(2) !== null })
        var row = list.itemAtIndex(2)
        compare(row.height, 32)
        mouseClick(row)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], 2)
        compare(combo.currentIndex, 2)
        tryCompare(combo.popup, "visible", false)
    }

    function test_comboPopupHeightIsCapped() {
        var combo = createTemporaryObject(comboComponent, root, { model: 40 })
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        verify(combo.popup.height <= 320)
    }

    function test_switchToggles() {
        var sw = createTemporaryObject(switchComponent, root)
        compare(sw.height, 28)
        var pill = findChild(sw, "pill")
        compare(pill.width, 40)
        compare(pill.height, 20)
        compare(pill.color, "#ffffff")
        var spy = createTemporaryObject(spyComponent, testCase, { target: sw, signalName: "toggled" })
        mouseClick(sw)
        compare(sw.checked, true)
        compare(spy.count, 1)
        compare(pill.color, FluentTheme.controlAccent)
        mouseClick(sw)
        compare(sw.checked, false)
    }

    function test_closeFilter_data() {
        return [
            { tag: "filter refuses", filter: function () { return true }, staysOpen: true },
            { tag: "filter allows", filter: function () { return false }, staysOpen: false },
            { tag: "no filter", filter: null, staysOpen: false }
        ]
    }

    function test_closeFilter(data) {
        var window = createTemporaryObject(windowComponent, testCase, { closeEventFilter: data.filter })
        window.show()
        tryCompare(window, "visible", true)
        window.close()
        compare(window.visible, data.staysOpen)
    }

    function test_fixedSizeMode() {
        var window = createTemporaryObject(windowComponent, testCase,
                                           { enableResize: false, resizeFixedWidth: 320, resizeFixedHeight: 240 })
        compare(window.minimumWidth, 320)
        compare(window.maximumWidth, 320)
        compare(window.minimumHeight, 240)
        compare(window.maximumHeight, 240)
        verify((window.flags & Qt.FramelessWindowHint) !== 0)
        compare(window.titleBarHeight, 32)
    }

    function test_accentButtonColours_data() {
        return [
            { tag: "accent", accent: true, enabled: true, colour: "controlAccent" },
            { tag: "accent disabled", accent: true, enabled: false, colour: "controlAccentDisabled" },
            { tag: "plain", accent: false, enabled: true, colour: "filledButton" },
            { tag: "plain disabled", accent: false, enabled: false, colour: "controlAccentDisabled" }
        ]
    }

    function test_accentButtonColours(data) {
        var button = createTemporaryObject(buttonComponent, root, { accent: data.accent, enabled: data.enabled })
        compare(button.height, 30)
        compare(button.font.bold, true)
        compare(button.background.color, FluentTheme[data.colour])
        FluentTheme.setThemeStyle(FluentTheme.Light)
        compare(button.background.color, FluentTheme[data.colour])
    }

    function test_themeRecoloursOpenItems() {
        var window = createTemporaryObject(windowComponent, testCase)
        window.show()
        var host = createTemporaryObject(toolTipHost, root)
        host.tip.open()
        var menu = createTemporaryObject(menuComponent, root)
        menu.open()
        tryCompare(menu, "opened", true)
        compare(host.tip.background.color, "#4a4a4a")
        compare(menu.background.color, "#4a4a4a")
        compare(window.color, "#333333")

        FluentTheme.setThemeStyle(FluentTheme.Light)
        compare(FluentTheme.isDark, false)
        compare(host.tip.background.color, "#ffffff")
        compare(menu.background.color, "#ffffff")
        compare(host.tip.contentItem.color, "#11100f")
        // The window background fades over 300 ms.
        tryCompare(window, "color", "#f7f7f7")
        compare(menu.visible, true)
    }

    function test_iconGlyphsComeFromTheFont() {
        verify(FluentIconGlyph.fontFamily.length > 0)
        var table = FluentIconGlyph.classicCodePoints
        var names = Object.keys(table).map(function (k) { return table[k] })
        verify(names.length >= 80, "only " + names.length + " glyph names")
        for (var i = 0; i < names.length; ++i)
            verify(FontProbe.iconFontCovers(FluentIconGlyph[names[i]]), names[i] + " is not in the icon font")
        compare(FluentIconGlyph.glyph("group"), FluentIconGlyph.groupGlyph)
        compare(FluentIconGlyph.glyph("noSuchName"), "")
        compare(FluentIconGlyph.fromCodePoint(0xE8BB), FluentIconGlyph.chromeCloseGlyph)
        compare(FluentIconGlyph.fromCodePoint(0x1234), "")
    }

    function test_classicCodePointsOfTheDocumentsAreMapped_data() {
        var points = [0xE700, 0xE701, 0xE70D, 0xE70E, 0xE70F, 0xE713, 0xE72A, 0xE72B, 0xE74A, 0xE74B, 0xE751,
                      0xE7BA, 0xE7C4, 0xE7E8, 0xE80F, 0xE815, 0xE839, 0xE88E, 0xE892, 0xE893, 0xE8A7, 0xE8BB,
                      0xE8BD, 0xE8C6, 0xE902, 0xE92E, 0xE948, 0xE949, 0xE961, 0xE993, 0xE995, 0xE9CE, 0xEA6C,
                      0xEA80, 0xEB55, 0xEB90, 0xEE77, 0xF167, 0xF16A, 0xF210, 0xF5E7, 0xE8EA, 0xE73E]
        return points.map(function (p) { return { tag: p.toString(16), codePoint: p } })
    }

    function test_classicCodePointsOfTheDocumentsAreMapped(data) {
        var glyph = FluentIconGlyph.fromCodePoint(data.codePoint)
        verify(glyph.length > 0)
        verify(FontProbe.iconFontCovers(glyph))
    }

    // Every window's toast is this one: each helper's glyph is the mapped glyph of its
    // classic code point, drawn by the embedded font, with its colour and time.
    function test_toastHelpers_data() {
        return [
            { tag: "info", helper: "showInfo", codePoint: 0xF167, colour: "#0f7b0f", ms: 1500 },
            { tag: "success", helper: "showSuccess", codePoint: 0xF167, colour: "#0f7b0f", ms: 1500 },
            { tag: "warning", helper: "showWarning", codePoint: 0xE7BA, colour: "#f7630c", ms: 2000 },
            { tag: "warn", helper: "showWarn", codePoint: 0xE7BA, colour: "#f7630c", ms: 2000 },
            { tag: "error", helper: "showError", codePoint: 0xEB90, colour: "#c42b1c", ms: 3000 }
        ]
    }
    function test_toastHelpers(data) {
        var toast = createTemporaryObject(toastComponent, root)
        toast[data.helper]("Saved")
        tryCompare(toast, "opened", true)
        compare(toast.message, "Saved")
        compare(toast.iconCode, FluentIconGlyph.fromCodePoint(data.codePoint))
        verify(FontProbe.iconFontCovers(toast.iconCode))
        compare(toast.iconColor, data.colour)
        wait(data.ms - 400)
        compare(toast.visible, true, "closed before " + data.ms + " ms")
        tryCompare(toast, "visible", false, 5000)
    }
}
}
