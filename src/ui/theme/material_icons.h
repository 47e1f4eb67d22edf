#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace qb {

// Code points of the Material Design icon font that travels inside the program (a resource made
// from Debian's fonts-material-design-icons-iconfont at build time), named as the icon set names
// them.
enum class MaterialIcon : char16_t
{
    accessTime = 0xe192,
    add = 0xe145,
    addCircle = 0xe147,
    addCircleOutline = 0xe148,
    addPhotoAlternate = 0xe43e,
    adjust = 0xe39e,
    alternateEmail = 0xe0e6,
    arrowBack = 0xe5c4,
    arrowForward = 0xe5c8,
    aspectRatio = 0xe85b,
    backup = 0xe864,
    book = 0xe865,
    calendarMonth = 0xebcc,
    calendarToday = 0xe935,
    checkCircle = 0xe86c,
    clear = 0xe14c,
    chevronLeft = 0xe5cb,
    chevronRight = 0xe5cc,
    close = 0xe5cd,
    code = 0xe86f,
    compareArrows = 0xe915,
    contentCopy = 0xe14d,
    controlPointDuplicate = 0xe3bb,
    contentPaste = 0xe14f,
    dashboard = 0xe871,
    dateRange = 0xe916,
    deleteIcon = 0xe872,
    description = 0xe873,
    download = 0xf090,
    dragHandle = 0xe25d,
    edit = 0xe3c9,
    error = 0xe000,
    event = 0xe878,
    eventAvailable = 0xe614,
    expandLess = 0xe5ce,
    expandMore = 0xe5cf,
    fiberManualRecord = 0xe061,
    fileCopy = 0xe173,
    folder = 0xe2c7,
    formatListNumbered = 0xe242,
    formatQuote = 0xe244,
    help = 0xe887,
    horizontalRule = 0xf108,
    image = 0xe3f4,
    info = 0xe88e,
    insertDriveFile = 0xe24d,
    keyboardReturn = 0xe31b,
    keyboardTab = 0xe31c,
    link = 0xe157,
    moreHoriz = 0xe5d3,
    moreVert = 0xe5d4,
    openInNew = 0xe89e,
    openWith = 0xe89f,
    palette = 0xe40a,
    photo = 0xe410,
    pictureAsPdf = 0xe415,
    privacyTip = 0xf0dc,
    publicIcon = 0xe80b,
    refresh = 0xe5d5,
    remove = 0xe15b,
    removeCircle = 0xe15c,
    restore = 0xe8b3,
    schedule = 0xe8b5,
    settings = 0xe8b8,
    spaceBar = 0xe256,
    swapHoriz = 0xe8d4,
    tableChart = 0xe265,
    tag = 0xe9ef,
    textFields = 0xe262,
    today = 0xe8df,
    tune = 0xe429,
    undo = 0xe166,
    unfoldMore = 0xe5d7,
    update = 0xe923,
    redo = 0xe15a,
    warning = 0xe002,
};

// The icon font at a pixel size; its family is registered with the font database on first use.
QFont materialIconFont(int pixelSize);

// Draws the icon filling the square box (the set draws each icon on its own 24-unit square).
void drawMaterialIcon(QPainter& painter, MaterialIcon icon, const QRectF& box, const QColor& color);

} // namespace qb
