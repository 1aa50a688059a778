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

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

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

} // namespace
