import QtQuick 2.15
import QtTest 1.2
import VarelGroupControl 1.0
import UIBase 1.0
import "qrc:/qml/theme" as Theme

// One import gives both the backend's C++ types and the module's documents,
// and the theme is one object whichever way it is imported.
TestCase {
    name: "Module"

    function test_cppAndDocumentTypesResolve() {
        verify(typeof NativeDialog !== "undefined" && NativeDialog !== null)
        verify(typeof LanguageManage !== "undefined" && LanguageManage !== null)
        var config = Qt.createQmlObject("import VarelGroupControl 1.0; ConfigViewModel {}", this)
        verify(config !== null)
        compare(config.category, "VarelConfig")
        config.destroy()
        verify(FluentIconGlyph.groupGlyph.length > 0)
    }

    function test_themeIsOneInstance() {
        compare(FluentTheme.themeStyle, Theme.FluentTheme.themeStyle)
        FluentTheme.setThemeStyle(FluentTheme.Light)
        compare(Theme.FluentTheme.themeStyle, Theme.FluentTheme.Light)
        FluentTheme.setThemeStyle(FluentTheme.Dark)
        compare(Theme.FluentTheme.isDark, true)
    }
}
