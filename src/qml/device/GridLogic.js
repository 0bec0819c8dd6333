.pragma library
// The grid's rules that depend on no item: geometry, the rendering window,
// selection and host control decisions, the surface rotation and the saved
// window geometry. Kept here so they can be checked without a display.

function pictureRatio(verticalScreen, firstRatio) {
    var portraitRatio = firstRatio > 0 && firstRatio < 1 ? firstRatio : (firstRatio > 0 ? 1 / firstRatio : 0.5625)
    return verticalScreen ? portraitRatio : 1 / portraitRatio
}
function cellHeightUnit(verticalScreen) { return verticalScreen ? 612 : 312 }

// Tile sizes for a scale, orientation and first-device aspect ratio.
function geometry(scaleRatio, verticalScreen, firstRatio) {
    var ratio = pictureRatio(verticalScreen, firstRatio)
    var cellHeight = cellHeightUnit(verticalScreen) * scaleRatio
    var inner = cellHeight - 6 - 2 * 6
    var strip = Math.max(20, Math.min(32, inner * 0.1))
    var videoHeight = inner - 2 - strip
    var videoWidth = videoHeight * ratio
    return {
        widthHeightRatio: ratio,
        cellHeight: cellHeight,
        stripHeight: strip,
        videoHeight: videoHeight,
        videoWidth: videoWidth,
        cellWidth: videoWidth + 6 + 2 * 6
    }
}

// The scale at which geometry() gives a cell of this width (its inverse; the
// strip's clamped height makes it piecewise).
function scaleForCellWidth(cellWidth, verticalScreen, firstRatio) {
    var videoHeight = (cellWidth - 6 - 2 * 6) / pictureRatio(verticalScreen, firstRatio)
    var inner = (videoHeight + 2) / 0.9
    if (inner * 0.1 < 20)
        inner = videoHeight + 2 + 20
    else if (inner * 0.1 > 32)
        inner = videoHeight + 2 + 32
    return (inner + 6 + 2 * 6) / cellHeightUnit(verticalScreen)
}

// The scale the grid draws its tiles at. The settings' scale is the smallest:
// while every tile fits the grid at that scale, they grow until a row of them
// fills the grid's width or the rows its height, up to maxScale. A grid that
// scrolls keeps the set scale, so as many rows show as the user chose.
function fittedScale(scaleRatio, verticalScreen, firstRatio, gridWidth, gridHeight, count, maxScale) {
    if (!(scaleRatio > 0) || !(gridWidth > 0) || !(gridHeight > 0) || count <= 0 || !(maxScale > scaleRatio))
        return scaleRatio
    var base = geometry(scaleRatio, verticalScreen, firstRatio)
    var perRow = Math.max(1, Math.min(count, columns(gridWidth, base.cellWidth)))
    var rows = Math.ceil(count / perRow)
    if (rows * base.cellHeight > gridHeight)
        return scaleRatio
    // Half a pixel less than the share keeps rounding from dropping a column.
    var scale = Math.min(scaleForCellWidth(gridWidth / perRow - 0.5, verticalScreen, firstRatio),
                         gridHeight / (rows * cellHeightUnit(verticalScreen)))
    return Math.min(maxScale, Math.max(scaleRatio, scale))
}

function columns(gridWidth, cellWidth) {
    if (!(cellWidth > 0))
        return 1
    return Math.max(1, Math.floor(gridWidth / cellWidth))
}

// Exact height of the scrolling content.
function contentHeight(count, cols, cellHeight) {
    if (count <= 0)
        return 0
    return Math.ceil(count / Math.max(1, cols)) * cellHeight
}

function clampContentY(contentY, contentH, viewportH) {
    return Math.min(Math.max(0, contentY), Math.max(0, contentH - viewportH))
}

// A tile renders while it lies within the viewport grown by one cell above and below.
function shouldRender(tileY, tileHeight, contentY, viewportHeight, cellHeight) {
    if (!(viewportHeight > 0))
        return true
    return tileY + tileHeight > contentY - cellHeight && tileY < contentY + viewportHeight + cellHeight
}

// Whether any part of the tile meets the viewport itself (no margin): the
// phones behind the others may stream thumbnails.
function inViewport(tileY, tileHeight, contentY, viewportHeight) {
    if (!(viewportHeight > 0))
        return false
    return tileY + tileHeight > contentY && tileY < contentY + viewportHeight
}

// What a left click on a tile does: "toggle" or "selectOne".
function leftClickAction(singleSelectMode, ctrlHeld, selected) {
    if (!singleSelectMode || ctrlHeld || selected)
        return "toggle"
    return "selectOne"
}

function clearControl(device) {
    if (!device)
        return
    device.hostControl = false
    var controller = device.deviceControllerViewModel
    if (controller) {
        controller.broadcastMouseEvent = false
        controller.broadcastKeyEvent = false
    }
}

// Host button: at most one host; clicking the host clears host control.
// Returns false when nothing changed (the device is not mirroring).
function toggleHost(device, allDevices, mirroringState) {
    if (!device || device.deviceState !== mirroringState)
        return false
    if (device.hostControl) {
        clearControl(device)
        return true
    }
    for (var i = 0; i < allDevices.length; ++i)
        clearControl(allDevices[i])
    device.hostControl = true
    var controller = device.deviceControllerViewModel
    if (controller) {
        controller.broadcastMouseEvent = true
        controller.broadcastKeyEvent = true
    }
    return true
}

// A point on a surface of the given size, mapped through its rotation in degrees.
function rotatePoint(x, y, width, height, rotation) {
    if (!(width > 0) || !(height > 0))
        return { x: x, y: y }
    var nx = x / width
    var ny = y / height
    var r = ((rotation % 360) + 360) % 360
    var ox = nx, oy = ny
    if (r === 90) {
        ox = ny; oy = 1 - nx
    } else if (r === 180) {
        ox = 1 - nx; oy = 1 - ny
    } else if (r === 270) {
        ox = 1 - ny; oy = nx
    }
    return { x: ox * width, y: oy * height }
}

// "x:y:w:h:maximized" to an object, or null when malformed.
function parseGeometry(text) {
    if (typeof text !== "string" || text.length === 0)
        return null
    var parts = text.split(":")
    if (parts.length !== 5)
        return null
    var nums = []
    for (var i = 0; i < 4; ++i) {
        if (!/^-?\d+(\.\d+)?$/.test(parts[i].trim()))
            return null
        nums.push(Number(parts[i]))
    }
    if (nums[2] <= 0 || nums[3] <= 0)
        return null
    return { x: nums[0], y: nums[1], width: nums[2], height: nums[3], maximized: parts[4].trim() === "true" }
}

function formatGeometry(rect, maximized) {
    return Math.round(rect.x) + ":" + Math.round(rect.y) + ":" + Math.round(rect.width) + ":"
            + Math.round(rect.height) + ":" + (maximized ? "true" : "false")
}

// Screens are {x, y, width, height} of their available areas; each edge may
// overshoot by `slack` (half the title bar).
function acceptedOnScreens(geo, screens, slack) {
    if (!geo)
        return false
    for (var i = 0; i < screens.length; ++i) {
        var s = screens[i]
        if (geo.x >= s.x - slack && geo.y >= s.y - slack
                && geo.x + geo.width <= s.x + s.width + slack
                && geo.y + geo.height <= s.y + s.height + slack)
            return true
    }
    return false
}

// True when the rectangle covers a whole screen's available area (a maximised window).
function coversScreen(rect, screens) {
    for (var i = 0; i < screens.length; ++i) {
        var s = screens[i]
        if (rect.x === s.x && rect.y === s.y && rect.width === s.width && rect.height === s.height)
            return true
    }
    return false
}

// Every "##" of a rich text replaced by a colour name.
function colourLinks(text, colour) {
    if (typeof text !== "string")
        return ""
    return text.split("##").join(String(colour))
}
