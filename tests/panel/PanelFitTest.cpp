// Every page of the panel at the size its window gets: each text fits its box whole (no
// shrinking, no ellipsis) and each control lies inside the page that shows it. The suite
// runs these once more at device pixel ratio 2 (QT_SCALE_FACTOR=2).

#include "SimFixture.h"
#include "core/Control.h"
#include "core/PanelAnchor.h"
#include "panel/ModeChoice.h"
#include "panel/ModeList.h"
#include "panel/ModePopover.h"
#include "panel/ModeRow.h"
#include "panel/Panel.h"
#include "panel/PanelRoot.h"
#include "placement/ScaleOption.h"
#include "panel/ChartCard.h"
#include "split/ZoneMenu.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleOptionSlider>
#include <functional>

namespace {

class PanelFitTest : public SimTest {
protected:
    PanelFitTest()
    {
        sim.loadDefaultScene();
        c.refresh();
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    // Shows the root at the window size the shell gives it for the current page.
    void showRoot(PanelRoot& root)
    {
        root.resize(356, int(wantedPanelHeight(c.showingPreferences, c.expandedRGB)));
        root.show();
        settle();
        // The run at another ratio really draws at it.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
            EXPECT_EQ(root.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        }
    }

    static QString describe(const QWidget* w)
    {
        QString text;
        if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
        if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
        return QStringLiteral("%1 \"%2\" %3×%4").arg(QString::fromLatin1(w->metaObject()->className()), text).arg(w->width()).arg(w->height());
    }

    // Each visible label and text button of `page` shows its whole text at its own size.
    static void expectTextsFit(const QWidget& page)
    {
        int checked = 0;
        for (QWidget* w : page.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&page)) continue;
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
                text = label->text();
                if (!text.isEmpty() && !label->wordWrap()) {
                    const int room = label->contentsRect().width() - 2 * label->margin();
                    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text), room) << qPrintable(describe(w));
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
                text = button->text();
                if (!text.isEmpty()) {
                    if (qobject_cast<QPushButton*>(w)) {
                        EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(text), w->width())
                            << qPrintable(describe(w));
                    } else {
                        // A drawn button narrower than it asks for shrinks or cuts its text.
                        EXPECT_GE(w->width(), w->sizeHint().width()) << qPrintable(describe(w));
                    }
                }
            }
            if (text.isEmpty()) continue;
            ++checked;
            EXPECT_FALSE(text.contains(QChar(0x2026))) << qPrintable(describe(w));
        }
        EXPECT_GT(checked, 5) << "the page shows texts";
    }

    // Each visible widget lies inside `page`; inside a scroll area, inside its content.
    static void expectInside(const QWidget& page)
    {
        for (QWidget* w : page.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&page) || w->isWindow()) continue;
            // The content of a scroll area may be taller than its room: it scrolls.
            if (auto* scroll = qobject_cast<QScrollArea*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
                scroll && scroll->widget() == w)
                continue;
            const QWidget* frame = &page;
            for (QWidget* up = w->parentWidget(); up && up != &page; up = up->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(up); scroll && scroll->widget()
                                                                     && scroll->widget()->isAncestorOf(w)) {
                    frame = scroll->widget();
                    break;
                }
            const QRect box(w->mapTo(frame, QPoint(0, 0)), w->size());
            EXPECT_TRUE(frame->rect().contains(box)) << qPrintable(describe(w)) << " at " << box.x() << "," << box.y()
                                                     << " outside " << frame->width() << "×" << frame->height();
        }
    }

    // Rows of `image` that hold any ink.
    static int inkRows(const QImage& image)
    {
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0) {
                    ++rows;
                    break;
                }
        return rows;
    }

    // Each visible label of `page` draws its text as tall as the text drawn with room to
    // spare: a box lower than the text's glyphs would cut rows of ink off.
    static void expectTextsWholeInHeight(const QWidget& page)
    {
        const qreal ratio = page.devicePixelRatioF();
        int checked = 0;
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&page) || label->textFormat() == Qt::RichText || !label->pixmap().isNull()
                || label->text().isEmpty())
                continue;
            QImage boxed(label->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            boxed.setDevicePixelRatio(ratio);
            boxed.fill(Qt::transparent);
            label->render(&boxed, QPoint(), QRegion(), QWidget::RenderFlags());

            const QFontMetrics metrics(label->font());
            const QSize room(metrics.horizontalAdvance(label->text()) + 20, 4 * metrics.height() + 40);
            QImage free(room * ratio, QImage::Format_ARGB32_Premultiplied);
            free.setDevicePixelRatio(ratio);
            free.fill(Qt::transparent);
            QPainter painter(&free);
            painter.setFont(label->font());
            painter.setPen(Qt::white);
            painter.drawText(QRect(QPoint(0, 0), room), Qt::AlignCenter, label->text());
            painter.end();

            EXPECT_GE(inkRows(boxed), inkRows(free)) << qPrintable(describe(label));
            ++checked;
        }
        EXPECT_GT(checked, 5) << "the page shows labels";
    }

    // The box of `w` in `root`'s coordinates, cut to what its scroll areas let show.
    static QRect shownBox(const QWidget* w, const QWidget* root)
    {
        QRect box(w->mapTo(root, QPoint(0, 0)), w->size());
        for (const QWidget* up = w->parentWidget(); up && up != root; up = up->parentWidget())
            if (auto* scroll = qobject_cast<const QAbstractScrollArea*>(up))
                box &= QRect(scroll->viewport()->mapTo(root, QPoint(0, 0)), scroll->viewport()->size());
        return box;
    }

    static bool isLeaf(const QWidget* w)
    {
        for (const QObject* child : w->children())
            if (auto* cw = qobject_cast<const QWidget*>(child); cw && cw->isVisible()) return false;
        return true;
    }

    // A floating part of the panel (a popover or list) lies within the panel's width and
    // inside the screen.
    static void expectWithinPanelAndScreen(const QWidget& floating, const QWidget& root)
    {
        const QRect panel(root.mapToGlobal(QPoint(0, 0)), root.size());
        const QRect box(floating.pos(), floating.size());
        EXPECT_GE(box.left(), panel.left()) << qPrintable(floating.objectName()) << " leaves the panel on the left";
        EXPECT_LE(box.right(), panel.right()) << qPrintable(floating.objectName()) << " reaches "
                                              << box.right() - panel.right() << " px past the panel";
        const QRect screen = root.screen()->availableGeometry();
        EXPECT_GE(box.left(), screen.left());
        EXPECT_LE(box.right(), screen.right()) << qPrintable(floating.objectName()) << " leaves the screen";
        EXPECT_GE(box.top(), screen.top());
    }

    // Nothing of the page shows over the status line or the footer.
    static void expectStatusAndFooterClear(const QWidget& root)
    {
        for (const char* name : {"StatusLine", "PanelFooter"}) {
            const QWidget* strip = root.findChild<QWidget*>(QString::fromLatin1(name));
            if (!strip || !strip->isVisibleTo(&root)) continue;
            const QRect band(strip->mapTo(&root, QPoint(0, 0)), strip->size());
            for (const QWidget* w : root.findChildren<QWidget*>()) {
                if (!w->isVisibleTo(&root) || !isLeaf(w) || w == strip || strip->isAncestorOf(w)) continue;
                if (w->window() != root.window() || w->findChildren<QWidget*>().size() > 0) continue;
                const QRect box = shownBox(w, &root);
                EXPECT_FALSE(box.intersects(band)) << qPrintable(describe(w)) << " over " << name << " at "
                                                   << box.y() << ".." << box.bottom();
            }
        }
    }

    // Each text button holds its text with room to spare on both sides, and each scroll bar
    // is the panel's own slim bar, without arrow buttons.
    static void expectButtonsAndBars(const QWidget& surface)
    {
        constexpr int padding = 6;
        for (const QPushButton* b : surface.findChildren<QPushButton*>()) {
            if (!b->isVisibleTo(&surface) || b->text().isEmpty()) continue;
            // A plain text button draws no plate (nothing, or the page's own colour behind
            // its text), so its text may go to its edges.
            const QString sheet = b->styleSheet();
            const bool plain = b->isFlat() || sheet.contains(QLatin1String("transparent"))
                || sheet.contains(QLatin1String("background: palette(window)"));
            const QString text = QString(b->text()).remove(QLatin1Char('&'));
            const int needed = QFontMetrics(b->font()).horizontalAdvance(text) + (plain ? 0 : 2 * padding);
            EXPECT_LE(needed, b->width()) << qPrintable(describe(b)) << " touches its edges";
        }
        for (const QScrollBar* bar : surface.findChildren<QScrollBar*>()) {
            if (!bar->isVisibleTo(&surface)) continue;
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->sliderPosition();
            option.pageStep = bar->pageStep();
            const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
            EXPECT_TRUE(arrow.isEmpty()) << "scroll bar with arrow buttons";
            EXPECT_LE(bar->orientation() == Qt::Vertical ? bar->width() : bar->height(), 8) << "a wide scroll bar";
        }
    }

    static QImage picture(QWidget& w)
    {
        QCoreApplication::processEvents();
        return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // With a modal layer up, each part of the page outside its card shows dimmed as much as
    // every other: no part keeps more of its brightness than the layer lets through.
    static void expectEvenlyDimmed(const QWidget& root, const QImage& open, const QImage& shut, const QRect& card)
    {
        const qreal ratio = open.width() / qreal(root.width());
        int checked = 0;
        for (const QWidget* w : root.findChildren<QWidget*>()) {
            if (!w->isVisibleTo(&root) || !isLeaf(w) || w->window() != root.window()) continue;
            const QRect box = shownBox(w, &root);
            if (box.isEmpty() || box.intersects(card)) continue;
            if (w->parentWidget() && (w->parentWidget()->objectName() == QLatin1String("ResetPrompt")
                                      || w->parentWidget()->objectName() == QLatin1String("LookEditor")))
                continue;
            const QRect px(QPoint(int(box.left() * ratio), int(box.top() * ratio)), box.size() * ratio);
            double bright = 0, dimmed = 0;
            for (int y = px.top(); y <= px.bottom() && y < open.height(); ++y)
                for (int x = px.left(); x <= px.right() && x < open.width(); ++x) {
                    bright = std::max<double>(bright, qGray(shut.pixel(x, y)));
                    dimmed = std::max<double>(dimmed, qGray(open.pixel(x, y)));
                }
            if (bright < 120) continue; // nothing there that could stay bright
            ++checked;
            EXPECT_LE(dimmed / bright, 0.45) << qPrintable(describe(w)) << " stays bright: " << dimmed << " of " << bright;
            EXPECT_GE(dimmed / bright, 0.2) << qPrintable(describe(w)) << " greyed out under the dim layer";
        }
        EXPECT_GT(checked, 10) << "the page shows bright parts";
    }

    Control c{Defaults::suite(QStringLiteral("Quorvel.Fit.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

TEST_F(PanelFitTest, MainPageWithRgbOpenFitsWithoutScrolling)
{
    for (bool rgb : {false, true}) {
        SCOPED_TRACE(rgb ? "RGB open" : "RGB closed");
        c.expandedRGB = rgb;
        PanelRoot root(c);
        showRoot(root);
        expectTextsFit(root);
        expectInside(root);
        // The window's height is chosen for the column: its last row shows without scrolling.
        auto* scroll = root.findChild<QScrollArea*>(QStringLiteral("AdjustmentScroll"));
        ASSERT_TRUE(scroll);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_TRUE(root.rect().contains(QRect(scroll->mapTo(&root, QPoint(0, 0)), scroll->size())));
    }
}

// Each label of the main page shows every row of its glyphs, also the headings whose box is
// lower than the line of the face their Hangul falls back to.
TEST_F(PanelFitTest, MainPageTextsShowWholeInTheirHeight)
{
    c.expandedRGB = true;
    PanelRoot root(c);
    showRoot(root);
    expectTextsWholeInHeight(root);
}

TEST_F(PanelFitTest, ArrangementPageFits)
{
    c.arranging = true;
    PanelRoot root(c);
    showRoot(root);
    ASSERT_NE(root.findChild<QWidget*>(QStringLiteral("ArrangeView")), nullptr);
    expectTextsFit(root);
    expectInside(root);
}

TEST_F(PanelFitTest, PreferencesPageFits)
{
    PanelRoot root(c);
    c.showPreferences();
    showRoot(root);
    ASSERT_TRUE(root.preferencesLayer());
    expectTextsFit(*root.preferencesLayer());
    expectInside(*root.preferencesLayer());
}

// The resolution button and the list show wide sizes whole.
TEST_F(PanelFitTest, ResolutionButtonAndListShowWholeSizes)
{
    PanelRoot root(c);
    showRoot(root);
    auto* row = root.findChild<ModeRow*>();
    ASSERT_TRUE(row);
    for (const char* size : {"1920 × 1080", "3440 × 1440", "2560 × 1600"}) {
        ModeChoice probe(QString::fromUtf8(size), false, row);
        probe.setFixedWidth(row->sizeButton()->width());
        EXPECT_GE(probe.width(), probe.sizeHint().width()) << size;
    }
    row->setOpen(ModeRow::Popover::Size, true);
    settle();
    ModeList* list = row->list(ModeRow::Popover::Size);
    ASSERT_TRUE(list);
    expectTextsFit(*list);
    expectInside(*list);
    row->setOpen(ModeRow::Popover::Size, false);
}


// Every page, popover and dialog of the panel, with the panel at the right edge of its
// screen: floating parts stay within the panel and the screen, nothing covers the status
// line or the footer, buttons hold their texts with their padding, scroll bars are the
// slim ones, and a dialog's dim layer dims the whole page alike.
TEST_F(PanelFitTest, EveryPagePopoverAndDialogStaysClear)
{
    c.expandedRGB = true;
    PanelRoot root(c);
    showRoot(root);
    const QRect screen = root.screen()->availableGeometry();
    root.move(screen.right() + 1 - root.width(), screen.top());
    settle();
    c.status = QStringLiteral("시스템이 가상 HiDPI 화면을 만들지 못했습니다.");
    settle();

    SCOPED_TRACE("main page");
    expectStatusAndFooterClear(root);
    expectButtonsAndBars(root);
    for (int h : {700, 480, 360}) {
        root.resize(356, h);
        settle();
        SCOPED_TRACE(h);
        expectStatusAndFooterClear(root);
    }
    root.resize(356, int(wantedPanelHeight(c.showingPreferences, c.expandedRGB)));
    settle();

    // The floating parts, for a HiDPI panel and for a display without HiDPI modes.
    auto* split = root.findChild<ZoneMenu*>();
    auto* chart = root.findChild<ChartCard*>();
    auto* modes = root.findChild<ModeRow*>();
    ASSERT_TRUE(split && chart && modes);
    const std::vector<std::pair<const char*, std::function<QWidget*(bool)>>> floating{
        {"split", [&](bool open) { split->setOpen(open); return split->popover(); }},
        {"chart", [&](bool open) { chart->setOpen(open); return chart->list(); }},
        {"sizes", [&](bool open) { modes->setOpen(ModeRow::Popover::Size, open); return static_cast<QWidget*>(modes->list(ModeRow::Popover::Size)); }},
        {"HiDPI", [&](bool open) {
             modes->setOpen(ModeRow::Popover::Scale, open);
             // The folded offer of a display without HiDPI modes is opened too.
             if (auto* option = modes->scalePopover() ? modes->scalePopover()->findChild<ScaleOption*>() : nullptr;
                 open && option && option->disclosure()->isVisibleTo(option) && !option->offerContent()->isVisibleTo(option))
                 option->disclosure()->click();
             return static_cast<QWidget*>(modes->scalePopover());
         }},
    };
    const std::vector<Monitor> monitors = c.screens;
    for (const Monitor& display : monitors) {
        SCOPED_TRACE(qPrintable(display.name));
        c.select(display.id);
        settle();
        for (const auto& [what, open] : floating) {
            SCOPED_TRACE(what);
            QWidget* part = open(true);
            settle();
            ASSERT_TRUE(part && part->isVisible());
            QWidget* window = part->window();
            expectWithinPanelAndScreen(*window, root);
            expectButtonsAndBars(*window);
            open(false);
            settle();
        }
    }

    {
        SCOPED_TRACE("looks page");
        c.showLooks = true;
        settle();
        expectStatusAndFooterClear(root);
        expectButtonsAndBars(root);
        c.showLooks = false;
        settle();
    }

    // The dialogs: the page under each dims evenly.
    const QImage shut = picture(root);
    const std::vector<std::pair<const char*, std::function<void(bool)>>> dialogs{
        {"reset prompt", [&](bool open) {
             if (open) c.resetTarget = c.screens->front();
             else c.resetTarget = std::nullopt;
         }},
        {"look editor", [&](bool open) {
             if (open) c.save();
             else c.pendingLook = std::nullopt;
         }},
    };
    for (const auto& [what, open] : dialogs) {
        SCOPED_TRACE(what);
        open(true);
        settle();
        const QWidget* card = root.findChild<QWidget*>(QStringLiteral("ResetCard"));
        if (!card || !card->isVisible()) card = root.findChild<QWidget*>(QStringLiteral("LookEditorCard"));
        ASSERT_TRUE(card && card->isVisible());
        const QRect cardBox(card->mapTo(&root, QPoint(0, 0)), card->size());
        expectEvenlyDimmed(root, picture(root), shut, cardBox.adjusted(-24, -24, 24, 24));
        expectButtonsAndBars(root);
        open(false);
        settle();
    }
    // Once the dialogs are gone a disabled page greys out again (as under a countdown).
    auto* bypass = root.findChild<QPushButton*>(QStringLiteral("BypassButton"));
    ASSERT_TRUE(bypass);
    EXPECT_NE(bypass->palette().color(QPalette::Disabled, QPalette::ButtonText),
              bypass->palette().color(QPalette::Active, QPalette::ButtonText));

    {
        SCOPED_TRACE("preferences");
        c.showPreferences();
        root.resize(356, int(wantedPanelHeight(true, c.expandedRGB)));
        settle();
        ASSERT_TRUE(root.preferencesLayer());
        auto* page = root.preferencesLayer()->findChild<QScrollArea*>();
        ASSERT_TRUE(page);
        // A page taller than its room scrolls, with the slim bar.
        root.resize(356, 520);
        settle();
        EXPECT_TRUE(page->verticalScrollBar()->isVisible());
        expectButtonsAndBars(*root.preferencesLayer());
        c.closePreferences();
        settle();
    }
}

} // namespace
