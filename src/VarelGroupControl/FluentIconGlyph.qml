pragma Singleton
import QtQuick 2.15
import UIBase 1.0

// Icon names of the documents (the classic Fluent glyph names in lower camel
// case with the suffix "Glyph") mapped to glyphs of the embedded
// FluentSystemIcons-Resizable font. The comment on each line gives the
// classic code point the name stands for and the icon drawn for it.
QtObject {
    readonly property string fontFamily: FluentTheme.iconFontFamily

    readonly property string globalNavButtonGlyph: "\ueb58" // E700 LineHorizontal3Regular
    readonly property string wifiGlyph: "\uf5a7" // E701 Wifi1Regular
    readonly property string chevronDownGlyph: "\ue488" // E70D ChevronDownRegular
    readonly property string chevronUpGlyph: "\ue490" // E70E ChevronUpRegular
    readonly property string editGlyph: "\ue837" // E70F EditRegular
    readonly property string addGlyph: "\ue00d" // E710 AddRegular
    readonly property string cancelGlyph: "\ue6d3" // E711 DismissRegular
    readonly property string moreGlyph: "\uec72" // E712 MoreHorizontalRegular
    readonly property string settingsGlyph: "\uf00f" // E713 SettingsRegular
    readonly property string videoGlyph: "\uf4fb" // E714 VideoRegular
    readonly property string peopleGlyph: "\ued75" // E716 PeopleRegular
    readonly property string phoneGlyph: "\uee2f" // E717 PhoneRegular
    readonly property string pinGlyph: "\uee75" // E718 PinRegular
    readonly property string stopGlyph: "\uf189" // E71A StopRegular
    readonly property string linkGlyph: "\ueb68" // E71B LinkRegular
    readonly property string filterGlyph: "\ue8a7" // E71C FilterRegular
    readonly property string allAppsGlyph: "\ue9c1" // E71D GridRegular
    readonly property string zoomGlyph: "\uf60f" // E71E ZoomInRegular
    readonly property string zoomOutGlyph: "\uf611" // E71F ZoomOutRegular
    readonly property string searchGlyph: "\uefd7" // E721 SearchRegular
    readonly property string cameraGlyph: "\ue3c2" // E722 CameraRegular
    readonly property string sendGlyph: "\ueff7" // E724 SendRegular
    readonly property string forwardGlyph: "\ue141" // E72A ArrowRightRegular
    readonly property string backGlyph: "\ue115" // E72B ArrowLeftRegular
    readonly property string refreshGlyph: "\ue0bf" // E72C ArrowClockwiseRegular
    readonly property string lockGlyph: "\uebac" // E72E LockClosedRegular
    readonly property string removeGlyph: "\uf1a3" // E738 SubtractRegular
    readonly property string checkMarkGlyph: "\ue460" // E73E CheckmarkRegular
    readonly property string backToWindowGlyph: "\ue11d" // E73F ArrowMinimizeRegular
    readonly property string fullScreenGlyph: "\ue117" // E740 ArrowMaximizeRegular
    readonly property string upGlyph: "\ue1a7" // E74A ArrowUpRegular
    readonly property string downGlyph: "\ue0d5" // E74B ArrowDownRegular
    readonly property string deleteGlyph: "\ue66d" // E74D DeleteRegular
    readonly property string saveGlyph: "\uef99" // E74E SaveRegular
    readonly property string backspaceGlyph: "\ue1cd" // E750 BackspaceRegular
    readonly property string returnKeyGlyph: "\ue0e5" // E751 ArrowEnterLeftRegular
    readonly property string keyboardClassicGlyph: "\ueab1" // E765 KeyboardRegular
    readonly property string playGlyph: "\uee8d" // E768 PlayRegular
    readonly property string pauseGlyph: "\ued5b" // E769 PauseRegular
    readonly property string unpinGlyph: "\uee79" // E77A PinOffRegular
    readonly property string unlockGlyph: "\uebb4" // E785 LockOpenRegular
    readonly property string calendarGlyph: "\ue32e" // E787 CalendarRegular
    readonly property string rotateGlyph: "\ue143" // E7AD ArrowRotateClockwiseRegular
    readonly property string warningGlyph: "\uf561" // E7BA WarningRegular
    readonly property string taskViewGlyph: "\uf5e5" // E7C4 WindowMultipleRegular
    readonly property string powerButtonGlyph: "\ueebd" // E7E8 PowerRegular
    readonly property string homeGlyph: "\uea32" // E80F HomeRegular
    readonly property string touchGlyph: "\uf2a0" // E815 TapSingleRegular
    readonly property string folderOpenGlyph: "\ue90b" // E838 FolderOpenRegular
    readonly property string ethernetGlyph: "\uee9b" // E839 PlugConnectedRegular
    readonly property string usbGlyph: "\uf4c5" // E88E UsbPlugRegular
    readonly property string previousGlyph: "\ueed7" // E892 PreviousRegular
    readonly property string nextGlyph: "\uecac" // E893 NextRegular
    readonly property string syncGlyph: "\ue171" // E895 ArrowSyncRegular
    readonly property string downloadGlyph: "\ue0dd" // E896 ArrowDownloadRegular
    readonly property string helpGlyph: "\uef07" // E897 QuestionCircleRegular
    readonly property string uploadGlyph: "\ue1b1" // E898 ArrowUploadRegular
    readonly property string openInNewWindowGlyph: "\uf5eb" // E8A7 WindowNewRegular
    readonly property string chromeCloseGlyph: "\ue6d3" // E8BB DismissRegular
    readonly property string messageGlyph: "\ue418" // E8BD ChatRegular
    readonly property string cutGlyph: "\ue617" // E8C6 CutRegular
    readonly property string copyGlyph: "\ue5d7" // E8C8 CopyRegular
    readonly property string permissionsGlyph: "\ueaa7" // E8D7 KeyRegular
    readonly property string cellPhoneGlyph: "\uee2f" // E8EA PhoneRegular
    readonly property string groupGlyph: "\ued75" // E902 PeopleRegular
    readonly property string clockGlyph: "\ue508" // E917 ClockRegular
    readonly property string chromeMinimizeGlyph: "\uf1a3" // E921 SubtractRegular
    readonly property string chromeMaximizeGlyph: "\uec2a" // E922 MaximizeRegular
    readonly property string chromeRestoreGlyph: "\uf149" // E923 SquareMultipleRegular
    readonly property string keyboardStandardGlyph: "\ueab1" // E92E KeyboardRegular
    readonly property string infoGlyph: "\uea88" // E946 InfoRegular
    readonly property string calculatorAdditionGlyph: "\ue00d" // E948 AddRegular
    readonly property string calculatorSubtractGlyph: "\uf1a3" // E949 SubtractRegular
    readonly property string inputGlyph: "\uf641" // E961 KeyboardMouseRegular
    readonly property string networkGlyph: "\ue99b" // E968 GlobeRegular
    readonly property string volume1Glyph: "\uf107" // E993 Speaker1Regular
    readonly property string volume3Glyph: "\uf109" // E995 Speaker2Regular
    readonly property string unknownGlyph: "\uef07" // E9CE QuestionCircleRegular
    readonly property string devices3Glyph: "\uee49" // EA6C PhoneLaptopRegular
    readonly property string lightbulbGlyph: "\ueb3a" // EA80 LightbulbRegular
    readonly property string ethernetErrorGlyph: "\ueea3" // EB55 PlugDisconnectedRegular
    readonly property string statusErrorFullGlyph: "\ue876" // EB90 ErrorCircleFilled
    readonly property string remoteConnectionGlyph: "\uef5b" // EE77 RemoteRegular
    readonly property string infoSolidGlyph: "\uea87" // F167 InfoFilled
    readonly property string progressRingDotsGlyph: "\uf11b" // F16A SpinnerIosRegular
    readonly property string keyboardSettingsGlyph: "\ueab1" // F210 KeyboardRegular
    readonly property string repeatOffGlyph: "\ue137" // F5E7 ArrowRepeatAllOffRegular

    // Classic code point -> name, for documents that name a glyph by its
    // classic code point.
    readonly property var classicCodePoints: ({
        0xE700: "globalNavButtonGlyph",
        0xE701: "wifiGlyph",
        0xE70D: "chevronDownGlyph",
        0xE70E: "chevronUpGlyph",
        0xE70F: "editGlyph",
        0xE710: "addGlyph",
        0xE711: "cancelGlyph",
        0xE712: "moreGlyph",
        0xE713: "settingsGlyph",
        0xE714: "videoGlyph",
        0xE716: "peopleGlyph",
        0xE717: "phoneGlyph",
        0xE718: "pinGlyph",
        0xE71A: "stopGlyph",
        0xE71B: "linkGlyph",
        0xE71C: "filterGlyph",
        0xE71D: "allAppsGlyph",
        0xE71E: "zoomGlyph",
        0xE71F: "zoomOutGlyph",
        0xE721: "searchGlyph",
        0xE722: "cameraGlyph",
        0xE724: "sendGlyph",
        0xE72A: "forwardGlyph",
        0xE72B: "backGlyph",
        0xE72C: "refreshGlyph",
        0xE72E: "lockGlyph",
        0xE738: "removeGlyph",
        0xE73E: "checkMarkGlyph",
        0xE73F: "backToWindowGlyph",
        0xE740: "fullScreenGlyph",
        0xE74A: "upGlyph",
        0xE74B: "downGlyph",
        0xE74D: "deleteGlyph",
        0xE74E: "saveGlyph",
        0xE750: "backspaceGlyph",
        0xE751: "returnKeyGlyph",
        0xE765: "keyboardClassicGlyph",
        0xE768: "playGlyph",
        0xE769: "pauseGlyph",
        0xE77A: "unpinGlyph",
        0xE785: "unlockGlyph",
        0xE787: "calendarGlyph",
        0xE7AD: "rotateGlyph",
        0xE7BA: "warningGlyph",
        0xE7C4: "taskViewGlyph",
        0xE7E8: "powerButtonGlyph",
        0xE80F: "homeGlyph",
        0xE815: "touchGlyph",
        0xE838: "folderOpenGlyph",
        0xE839: "ethernetGlyph",
        0xE88E: "usbGlyph",
        0xE892: "previousGlyph",
        0xE893: "nextGlyph",
        0xE895: "syncGlyph",
        0xE896: "downloadGlyph",
        0xE897: "helpGlyph",
        0xE898: "uploadGlyph",
        0xE8A7: "openInNewWindowGlyph",
        0xE8BB: "chromeCloseGlyph",
        0xE8BD: "messageGlyph",
        0xE8C6: "cutGlyph",
        0xE8C8: "copyGlyph",
        0xE8D7: "permissionsGlyph",
        0xE8EA: "cellPhoneGlyph",
        0xE902: "groupGlyph",
        0xE917: "clockGlyph",
        0xE921: "chromeMinimizeGlyph",
        0xE922: "chromeMaximizeGlyph",
        0xE923: "chromeRestoreGlyph",
        0xE92E: "keyboardStandardGlyph",
        0xE946: "infoGlyph",
        0xE948: "calculatorAdditionGlyph",
        0xE949: "calculatorSubtractGlyph",
        0xE961: "inputGlyph",
        0xE968: "networkGlyph",
        0xE993: "volume1Glyph",
        0xE995: "volume3Glyph",
        0xE9CE: "unknownGlyph",
        0xEA6C: "devices3Glyph",
        0xEA80: "lightbulbGlyph",
        0xEB55: "ethernetErrorGlyph",
        0xEB90: "statusErrorFullGlyph",
        0xEE77: "remoteConnectionGlyph",
        0xF167: "infoSolidGlyph",
        0xF16A: "progressRingDotsGlyph",
        0xF210: "keyboardSettingsGlyph",
        0xF5E7: "repeatOffGlyph"
    })

    // The glyph for a name ("groupGlyph" or "group"); empty for an unknown name.
    function glyph(name) {
        if (typeof name !== "string" || name.length === 0)
            return ""
        var key = name.endsWith("Glyph") ? name : name + "Glyph"
        var value = this[key]
        return typeof value === "string" ? value : ""
    }

    // The glyph standing for a classic code point; empty when none is mapped.
    function fromCodePoint(codePoint) {
        var name = classicCodePoints[codePoint]
        return name ? this[name] : ""
    }
}
