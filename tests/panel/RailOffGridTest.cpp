// Rails at a fractional device pixel ratio keep their track and the stretches around
// their thumbs and copy them at later paints. Whatever the rail's place between device
// pixels, the kind of track and the order of the steps, what the window's backing store
// holds of a rail after its partial repaints must be the whole rail drawn in one go at
// that place and scale, pixel for pixel. Needs a screen of a fractional ratio:
// tests/CMakeLists.txt runs it at 1.25, 1.5 and 1.75.

#include "ShownImage.h"
#include "panel/DefaultSlider.h"
#include "panel/Rail.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The rail drawn whole into the device's pixels from `corner` on, its origin at `origin`
// (device pixels).
QImage drawnWhole(const Rail& rail, QPointF origin, QPoint corner, qreal ratio, const QColor& page)
{
    const QPointF within = origin - QPointF(corner);
    QImage image(int(std::ceil(within.x() + rail.width() * ratio)), int(std::ceil(within.y() + rail.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(page);
    QPainter p(&image);
    p.translate(within);
    p.scale(ratio, ratio);
    Rail::paintWhole(p, rail.name(), rail.fraction(), rail.center(), QSizeF(rail.size()), page);
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(RailTest, OffGridStepsLeaveTheRailAsDrawnWholeAtItsPlace)
{
    QWidget window;
    const qreal ratio = window.devicePixelRatioF();
    if (ratio == std::round(ratio)) GTEST_SKIP() << "needs a screen of a fractional device pixel ratio";
    const QColor page = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
    QPalette colours = window.palette();
    colours.setColor(QPalette::Window, page);
    window.setPalette(colours);
    window.setAutoFillBackground(true);
    window.resize(500, 200);

    // The brightness rail (its fill) and a gradient one, each at four places between device
    // pixels across and down.
    std::vector<std::unique_ptr<Rail>> rails;
    for (const QString& name : {QStringLiteral("밝기"), QStringLiteral("색온도")})
        for (int offset = 0; offset < 4; ++offset) {
            rails.push_back(std::make_unique<Rail>(name, 0.3, 0.5, &window));
            const int row = int(rails.size()) - 1;
            rails.back()->setGeometry(10 + offset + (row % 2) * 240, 5 + (row / 2) * 40 + offset, 211,
                                      DefaultSlider::sliderHeight);
        }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();

    // Whether what the window shows of `rail` is the rail drawn whole, as a test failure if not.
    const auto check = [&](const Rail& rail, const QImage& shown) {
        const QPointF origin = QPointF(rail.pos()) * ratio;
        const QPoint corner(int(std::floor(origin.x())), int(std::floor(origin.y())));
        // The device pixels the rail covers whole.
        const QRect inside(QPoint(int(std::ceil(origin.x())), int(std::ceil(origin.y()))),
                           QPoint(int(std::floor(origin.x() + rail.width() * ratio)) - 1,
                                  int(std::floor(origin.y() + rail.height() * ratio)) - 1));
        const QImage drawn = drawnWhole(rail, origin, corner, ratio, page).copy(inside.translated(-corner));
        const QImage part = shown.copy(inside);
        ASSERT_EQ(part.size(), drawn.size());
        const PixelDifference difference = pixelDifference(part, drawn);
        EXPECT_EQ(difference.count, 0) << rail.name().toStdString() << " at " << rail.pos().x() << ","
                                       << rail.pos().y() << ", ratio " << ratio << ", fraction " << rail.fraction()
                                       << ": " << difference.text();
    };
    // Each rail in turn from the first place on (only the rail stepped last keeps places):
    // near steps and back (the kept stretches copied), a step far away (drawn whole), the
    // ends, and back to places kept before.
    const double fractions[] = {0.31, 0.3, 0.31, 0.32, 0.9, 0.89, 0.0, 1.0, 0.31, 0.3};
    for (const auto& rail : rails)
        for (double fraction : fractions) {
            rail->setFraction(fraction);
            QCoreApplication::processEvents();
            check(*rail, shownImage(window));
        }
    // And all of them once more, after the others' steps.
    const QImage shown = shownImage(window);
    for (const auto& rail : rails) check(*rail, shown);
}

} // namespace
