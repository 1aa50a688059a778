#pragma once

// The check that the panel, moved between screens of different device pixel ratios, makes
// the drawings its widgets keep (the rails' tracks and thumb stretches, the value buttons'
// looks, the product icon) again at the new ratio: after slider steps on every screen it
// looks exactly as a panel built on that screen. `place(window, screen)` puts a window on
// a screen and returns once it is there; `settle()` runs what is due.

#include "SliderDrag.h"
#include "core/Control.h"
#include "panel/AdjustmentRow.h"
#include "panel/DefaultSlider.h"
#include "panel/PanelRoot.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

// Whether two of the screens differ in their ratio.
inline bool screensOfDifferentRatios()
{
    std::set<qreal> ratios;
    for (const QScreen* s : QGuiApplication::screens()) ratios.insert(s->devicePixelRatio());
    return ratios.size() > 1;
}

template <typename Place, typename Settle>
void checkKeptDrawingsFollowTheRatio(Control& c, Place place, Settle settle)
{
    const auto rows = [](const PanelRoot& root) {
        std::map<int, AdjustmentRow*> found;
        for (AdjustmentRow* r : root.findChildren<AdjustmentRow*>()) found[r->index()] = r;
        return found;
    };
    std::vector<QScreen*> order;
    for (QScreen* s : QGuiApplication::screens()) order.push_back(s);

    // Back to the first screen as well: what was kept there before must not come back stale.
    order.push_back(order.front());
    order.push_back(order[1]);

    PanelRoot root(c);
    root.resize(356, 1100);
    place(root, order.front());
    for (std::size_t i = 0; i < order.size(); ++i) {
        QScreen* screen = order[i];
        if (i > 0) place(root, screen);
        ASSERT_EQ(root.devicePixelRatioF(), screen->devicePixelRatio()) << screen->name().toStdString();
        // Steps on the brightness row and a channel row: both ends of each drag were drawn
        // (and kept) at the screen before as well.
        std::map<int, AdjustmentRow*> moved = rows(root);
        for (int index : {0, 9}) {
            const int middle = moved[index]->slider()->width() / 2;
            drag(moved[index]->slider(), middle, middle - 6 - int(i), middle - 3, settle);
        }
        root.setFocus();
        settle();

        // Built inside a window already on the screen, so it starts at the screen's ratio.
        QWidget host;
        host.resize(root.size());
        place(host, screen);
        PanelRoot fresh(c, &host);
        fresh.resize(root.size());
        fresh.show();
        settle();
        ASSERT_EQ(fresh.devicePixelRatioF(), screen->devicePixelRatio());
        fresh.setFocus();
        settle();
        const QImage shown = root.grab().toImage();
        const QImage expected = fresh.grab().toImage();
        ASSERT_EQ(shown.size(), expected.size()) << screen->name().toStdString();
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) differing += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "on " << screen->name().toStdString() << " at ratio " << screen->devicePixelRatio()
                                << " after " << i << " moves";
    }
}
