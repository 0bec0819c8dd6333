pragma Singleton
import QtQuick 2.15

// The colour palettes, text metrics and icon font of every window. Colours
// are bindings on the current palette, so a style switch recolours all open
// windows, menus and tool tips without reopening them.
QtObject {
    id: theme

    enum Style { Dark, Light }

    // Dark until the stored choice is applied by the settings window.
    property int themeStyle: FluentTheme.Dark
    readonly property bool isDark: themeStyle === FluentTheme.Dark

    function setThemeStyle(style) {
        themeStyle = style === FluentTheme.Light ? FluentTheme.Light : FluentTheme.Dark
    }

    readonly property real textSize: 10
    readonly property string fontFamily: "Microsoft YaHei"

    readonly property FontLoader iconFont: FontLoader {
        source: Qt.resolvedUrl("../font/FluentSystemIcons-Resizable.ttf")
    }
    readonly property string iconFontFamily: iconFont.status === FontLoader.Ready
                                             ? iconFont.name : "FluentSystemIcons-Resizable"

    readonly property var darkPalette: ({
        text: "#ffffff",
        textAccent: "#ffffff",
        textDisabled: "#9d9d9d",
        textEditSelected: "#92b7e6",
        titleBar: "#202020",
        navigation: "#3b3b3b",
        navigationHovered: "#4f4f4f",
        windowBackground: "#333333",
        systemBackgroundHovered: "#373737",
        divider: "#686868",
        checkBoxBackground: "#3b3b3b",
        checkBoxBorder: "#858585",
        checkBoxBorderHovered: "#acacac",
        listViewHovered: "#484848",
        buttonBorder: "#7b7b7b",
        buttonBorderHovered: "#a2a2a2",
        buttonBorderPressed: "#646464",
        buttonBorderDisabled: "#4e4e4e",
        textFieldBorderPressed: "#909090",
        filledButton: "#4d4d4d",
        filledButtonHovered: "#545454",
        filledButtonPressed: "#484848",
        switchIndicatorOn: "#ffffff",
        switchIndicatorOff: "#3b3b3b",
        switchBorder: "#6f6f6f",
        switchBorderHovered: "#8a8a8a",
        scrollBar: "#7d7d7d",
        scrollBarHovered: "#979797",
        scrollBarPressed: "#8a8a8a",
        sliderBackground: "#989898",
        sliderHandleBorder: "#bbbbbb",
        progressBar: "#4d4d4d",
        menuBackground: "#4a4a4a",
        menuHoverd: "#616161",
        panelShadow: "#222222",
        popupShadow: "#66242424",
        controlAccent: "#006cbe",
        controlAccentHovered: "#0078d4",
        controlAccentPressed: "#005ca3",
        controlAccentDisabled: "#294a62",
        controlAccentText: "#ffffff"
    })
    readonly property var lightPalette: ({
        text: "#11100f",
        textAccent: "#ffffff",
        textDisabled: "#959595",
        textEditSelected: "#0078d4",
        titleBar: "#cdcdcd",
        navigation: "#f7f7f7",
        navigationHovered: "#eaeaea",
        windowBackground: "#f7f7f7",
        systemBackgroundHovered: "#b8b8b8",
        divider: "#bfbfbf",
        checkBoxBackground: "#ffffff",
        checkBoxBorder: "#929292",
        checkBoxBorderHovered: "#6b6b6b",
        listViewHovered: "#f2f2f2",
        buttonBorder: "#bebebe",
        buttonBorderHovered: "#979797",
        buttonBorderPressed: "#d6d6d6",
        buttonBorderDisabled: "#ebebeb",
        textFieldBorderPressed: "#888888",
        filledButton: "#ededed",
        filledButtonHovered: "#e5e5e5",
        filledButtonPressed: "#f2f2f2",
        switchIndicatorOn: "#ffffff",
        switchIndicatorOff: "#2b2b2b",
        switchBorder: "#b3b3b3",
        switchBorderHovered: "#989898",
        scrollBar: "#8d8d8d",
        scrollBarHovered: "#a7a7a7",
        scrollBarPressed: "#9a9a9a",
        sliderBackground: "#8a8a8a",
        sliderHandleBorder: "#ffffff",
        progressBar: "#ededed",
        menuBackground: "#ffffff",
        menuHoverd: "#eeeeee",
        panelShadow: "#cccccc",
        popupShadow: "#66232323",
        controlAccent: "#0078d4",
        controlAccentHovered: "#006cbe",
        controlAccentPressed: "#1683d8",
        controlAccentDisabled: "#b2d6f2",
        controlAccentText: "#ffffff"
    })
    readonly property var palette: isDark ? darkPalette : lightPalette

    readonly property color text: palette.text
    readonly property color textAccent: palette.textAccent
    readonly property color textDisabled: palette.textDisabled
    readonly property color textEditSelected: palette.textEditSelected
    readonly property color titleBar: palette.titleBar
    readonly property color navigation: palette.navigation
    readonly property color navigationHovered: palette.navigationHovered
    property color windowBackground: palette.windowBackground
    Behavior on windowBackground { ColorAnimation { duration: 300 } }
    readonly property color systemBackgroundHovered: palette.systemBackgroundHovered
    readonly property color divider: palette.divider
    readonly property color checkBoxBackground: palette.checkBoxBackground
    readonly property color checkBoxBorder: palette.checkBoxBorder
    readonly property color checkBoxBorderHovered: palette.checkBoxBorderHovered
    readonly property color listViewHovered: palette.listViewHovered
    readonly property color buttonBorder: palette.buttonBorder
    readonly property color buttonBorderHovered: palette.buttonBorderHovered
    readonly property color buttonBorderPressed: palette.buttonBorderPressed
    readonly property color buttonBorderDisabled: palette.buttonBorderDisabled
    readonly property color textFieldBorderPressed: palette.textFieldBorderPressed
    readonly property color filledButton: palette.filledButton
    readonly property color filledButtonHovered: palette.filledButtonHovered
    readonly property color filledButtonPressed: palette.filledButtonPressed
    readonly property color switchIndicatorOn: palette.switchIndicatorOn
    readonly property color switchIndicatorOff: palette.switchIndicatorOff
    readonly property color switchBorder: palette.switchBorder
    readonly property color switchBorderHovered: palette.switchBorderHovered
    readonly property color scrollBar: palette.scrollBar
    readonly property color scrollBarHovered: palette.scrollBarHovered
    readonly property color scrollBarPressed: palette.scrollBarPressed
    readonly property color sliderBackground: palette.sliderBackground
    readonly property color sliderHandleBorder: palette.sliderHandleBorder
    readonly property color progressBar: palette.progressBar
    readonly property color menuBackground: palette.menuBackground
    readonly property color menuHoverd: palette.menuHoverd
    readonly property color panelShadow: palette.panelShadow
    readonly property color popupShadow: palette.popupShadow
    readonly property color controlAccent: palette.controlAccent
    readonly property color controlAccentHovered: palette.controlAccentHovered
    readonly property color controlAccentPressed: palette.controlAccentPressed
    readonly property color controlAccentDisabled: palette.controlAccentDisabled
    readonly property color controlAccentText: palette.controlAccentText
}
