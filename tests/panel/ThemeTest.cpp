// The windows' looks that do not depend on a page: default-style controls are drawn dark,
// text sizes are pixels, rounded windows are masked to their shape where nothing
// composites them, and the bundled images are there and readable.

#include "core/MenuMark.h"
#include "panel/MonitorRack.h"
#include "panel/PixelFont.h"
#include "panel/RoundedShape.h"
#include "panel/Theme.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// The mean lightness (0-255) of what `w` draws.
int meanLightness(QWidget& w)
{
    const QImage image = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) sum += QColor(image.pixel(x, y)).lightness();
    return int(sum / std::max<qint64>(1, qint64(image.width()) * image.height()));
}

TEST(Theme, DefaultStyleControlsAreDrawnDark)
{
    applyTheme();
    QPushButton button(QStringLiteral("원본 보기"));
    button.resize(90, 26);
    QScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.resize(14, 200);
    QMenu menu;
    menu.addAction(QStringLiteral("Ondalis 종료"));
    menu.adjustSize();
    for (QWidget* w : std::initializer_list<QWidget*>{&button, &bar, &menu})
        EXPECT_LT(meanLightness(*w), 110) << w->metaObject()->className();
    EXPECT_EQ(QApplication::font().pixelSize(), 13);
}

TEST(Theme, SizesArePixelsWhateverTheScreenDensity)
{
    const QFont f = sized(QFont(), 13, QFont::DemiBold);
    EXPECT_EQ(f.pixelSize(), 13);
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    EXPECT_EQ(pixelSizeOf(f), 13);
    EXPECT_EQ(scaledFont(f, 0.85).pixelSize(), 11);
    EXPECT_EQ(scaledFont(f, 0.01).pixelSize(), 1) << "never below one pixel";
}

TEST(RoundedShape, MasksTheCornersOnlyWithoutACompositor)
{
    QWidget window;
    window.resize(120, 80);
    RoundedShape::apply(&window, 16, false);
    const QRegion mask = window.mask();
    for (QPoint corner : {QPoint(0, 0), QPoint(119, 0), QPoint(0, 79), QPoint(119, 79)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
    for (QPoint inside : {QPoint(60, 40), QPoint(60, 0), QPoint(0, 40), QPoint(8, 8)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();

    RoundedShape::apply(&window, 16, true);
    EXPECT_TRUE(window.mask().isEmpty()) << "a compositor shows the translucent corners itself";
}

TEST(RoundedShape, FollowsTheWindowsSize)
{
    // No X server here, so no compositor: the attached window is masked when shown and
    // again when resized.
    ASSERT_FALSE(RoundedShape::compositorRuns());
    QWidget window(nullptr, Qt::FramelessWindowHint);
    RoundedShape::attach(&window, 10);
    window.resize(100, 50);
    window.show();
    EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 100, 50));
    window.resize(200, 90);
    EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 200, 90));
}

// The tray mark stands out from a light tray as well as from a dark one.
TEST(BundledImages, TrayMarkReadsOnLightAndDarkTrays)
{
    const QIcon mark = menuMark();
    EXPECT_TRUE(mark.availableSizes().contains(QSize(22, 22)));
    EXPECT_TRUE(mark.availableSizes().contains(QSize(44, 44)));
    for (QColor tray : {QColor(Qt::white), QColor(238, 238, 238), QColor(Qt::black), QColor(60, 60, 60)}) {
        QImage shown(22, 22, QImage::Format_RGB32);
        shown.fill(tray);
        QPainter p(&shown);
        p.drawPixmap(0, 0, mark.pixmap(22, 22));
        p.end();
        int standing = 0; // pixels far from the tray's lightness
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x) standing += std::abs(QColor(shown.pixel(x, y)).lightness() - tray.lightness()) > 120;
        EXPECT_GE(standing, 40) << qPrintable(tray.name());
    }
}

TEST(BundledImages, HeaderIconAndWallpaperAreBundled)
{
    registerBundledImages();
    EXPECT_EQ(QImage(QStringLiteral(":/Ondalis.png")).size(), QSize(128, 128));
    ASSERT_TRUE(MonitorRack::art().has_value());
    EXPECT_EQ(MonitorRack::art()->size(), QSize(960, 600));
}

} // namespace
