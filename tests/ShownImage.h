#pragma once

// What a shown top-level window holds, pixel for pixel: the image of its backing store, in
// device pixels, as the partial repaints left it. Neither `QWidget::grab()` (a whole new
// drawing) nor `QScreen::grabWindow()` (on the offscreen platform its window area is in
// logical pixels, so at any ratio but 1 it crops the native image) shows that; the raster
// backing stores of the offscreen and xcb platforms paint into one QImage, which is read
// here directly (on xcb it exists once the window was exposed).

#include <QBackingStore>
#include <QImage>
#include <QPaintDevice>
#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

// The backing store's image of `window` (a shown top-level widget) as RGB32; null where the
// platform's backing store does not paint into a QImage (reported as a test failure).
inline QImage shownImage(QWidget& window)
{
    QBackingStore* store = window.window()->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) {
        ADD_FAILURE() << "the window's backing store holds no image";
        return {};
    }
    QImage image = static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image;
}

// How many pixels of `shown` and `expected` differ, and the smallest rectangle (device
// pixels) that holds them all; the two must be of one size.
struct PixelDifference {
    int count = 0;
    QRect bounds;
    std::string text() const
    {
        return std::to_string(count) + " pixels within " + std::to_string(bounds.width()) + "x" +
               std::to_string(bounds.height()) + " at " + std::to_string(bounds.x()) + "," + std::to_string(bounds.y());
    }
};

inline PixelDifference pixelDifference(const QImage& shown, const QImage& expected)
{
    PixelDifference d;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y)) {
                ++d.count;
                d.bounds |= QRect(x, y, 1, 1);
            }
    return d;
}
