// The looks page laid out on the simulated desktop: a row's connection summary cut to two
// lines of the row's real width, the three sections with their headers and counts while a
// long list is still being built, and the list on the card's grey. CTest runs these once
// more at device pixel ratio 2.
// Set QUORVEL_GRAB_DIR to keep pictures of the page.

#include "core/Control.h"
#include "looks/LookEntry.h"
#include "looks/LookPanel.h"
#include "looks/LookStyle.h"

#include "DefaultSceneIds.h"
#include "SimFixture.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <limits>
#include <string>

namespace {

using namespace scene;

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void grab(QWidget& w, const QString& name)
{
    const QByteArray dir = qgetenv("QUORVEL_GRAB_DIR");
    if (dir.isEmpty()) return;
    w.grab().save(QString::fromUtf8(dir) + u'/' + name + QStringLiteral("@") + QString::number(w.devicePixelRatioF())
                  + QStringLiteral(".png"));
}

Look look(const QString& name, std::optional<std::vector<ProfilePart>> parts = std::nullopt)
{
    return Look{QUuid::createUuid(), name, neutral, 1, std::move(parts), std::nullopt, std::nullopt};
}

bool inTwoLines(const QString& text, const QFont& font, int width)
{
    return LookStyle::fitsLines(text, font, width, 2);
}

class LookLayout : public SimTest {
protected:
    LookLayout()
    {
        sim.loadDefaultScene();
        c.refresh();
        c.select(laptop);
    }

    // The summary shows its whole text when two lines of its width hold it; otherwise the
    // longest start of it, with "…", that two lines hold. Nothing of it is clipped.
    void expectCut(QLabel* label, const QString& full, const std::string& when)
    {
        SCOPED_TRACE(when);
        const int width = label->contentsRect().width();
        ASSERT_GT(width, 0);
        const QString shown = label->text();
        EXPECT_TRUE(inTwoLines(shown, label->font(), width)) << shown.toStdString() << " at " << width;
        const QFontMetrics metrics(label->font());
        EXPECT_GE(label->contentsRect().height(),
                  metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, shown).height())
            << shown.toStdString();
        if (inTwoLines(full, label->font(), width)) {
            EXPECT_EQ(shown, full);
            return;
        }
        ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(full.startsWith(kept)) << shown.toStdString();
        EXPECT_FALSE(inTwoLines(full.left(kept.size() + 1) + QStringLiteral("…"), label->font(), width))
            << "cut shorter than two lines need: " << shown.toStdString();
    }

    Control c{*Defaults::suite(QStringLiteral("QV.LookLayout.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

} // namespace

TEST_F(LookLayout, RowSummaryIsCutAtTheRowsWidthOnEveryResizeAndRefresh)
{
    const std::vector<ProfilePart> three{{laptopToken, "맥북", neutral, 1},
                                         {wideToken, "와이드", neutral, 1},
                                         {sidecarToken, "보조", neutral, 1}};
    ASSERT_TRUE(c.commit({look(QStringLiteral("셋"), three)}));
    LookPanel page(c);
    page.resize(324, 560);
    page.show();
    settle();
    ASSERT_EQ(page.rows(1).size(), 1u);
    const QString all = QStringLiteral("3/3대 연결 · Built-in Retina Display, LG ULTRAWIDE, Sidecar Display (AirPlay)");
    ASSERT_EQ(LookEntry::summary(c, c.looks->front()), all);
    const auto label = [&page]() -> QLabel* { return page.rows(1).front()->summaryLabel(); };
    expectCut(label(), all, "shown");
    EXPECT_NE(label()->text(), all); // the panel's width does not hold the three names
    grab(page, QStringLiteral("looks-summary-cut"));

    c.refresh();
    settle();
    expectCut(label(), all, "after a refresh");

    for (int width : {240, 420, 900, 324}) {
        page.resize(width, 560);
        settle();
        expectCut(label(), all, "at width " + std::to_string(width));
    }
    EXPECT_NE(label()->text(), all);

    // One display gone: the shorter summary, cut afresh.
    sim.unplug(wide);
    c.refresh();
    settle();
    const QString two = QStringLiteral("2/3대 연결 · Built-in Retina Display, Sidecar Display (AirPlay)");
    ASSERT_EQ(LookEntry::summary(c, c.looks->front()), two);
    expectCut(label(), two, "with one display gone");
}

TEST_F(LookLayout, EverySectionShowsWhileALongFirstSectionIsBuilt)
{
    std::vector<Look> looks;
    for (int i = 0; i < 300; ++i) looks.push_back(look(QStringLiteral("L%1").arg(i)));
    looks.push_back(look(QStringLiteral("M"), std::vector<ProfilePart>{{laptopToken, "맥북", neutral, 1}}));
    Look desk = look(QStringLiteral("D"), std::vector<ProfilePart>{{laptopToken, "맥북", neutral, 1}});
    desk.workspace = Workspace{};
    looks.push_back(desk);
    ASSERT_TRUE(c.commit(looks));

    LookPanel page(c);
    page.resize(324, 560);
    page.show();
    settle();
    auto* scroll = page.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);

    const QStringList counts{QStringLiteral("300"), QStringLiteral("1"), QStringLiteral("1")};
    const auto expectSections = [&](const std::string& when) {
        SCOPED_TRACE(when);
        int below = std::numeric_limits<int>::min();
        for (int i = 0; i < 3; ++i) {
            QWidget* section = page.section(i);
            EXPECT_TRUE(section->isVisibleTo(&page)) << i;
            EXPECT_EQ(page.count(i), counts[i]);
            const auto titles = section->findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const QLabel* l) {
                return l->text() == page.kinds()[i] && l->isVisibleTo(section);
            })) << i;
            // In order, one below the other, each as tall as its header at least.
            EXPECT_GE(section->y(), below) << i;
            EXPECT_GT(section->height(), 20) << i;
            below = section->geometry().bottom();
        }
    };

    ASSERT_LT(page.rows(0).size(), 300u);
    expectSections("when the page opens");
    grab(page, QStringLiteral("looks-long-list"));

    // Part way down, and at the end once every row is there.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    ASSERT_LT(page.rows(0).size(), 300u);
    expectSections("part way");
    for (int i = 0; i < 100 && page.rows(2).empty(); ++i) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
    }
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    ASSERT_EQ(page.rows(0).size(), 300u);
    ASSERT_EQ(page.rows(2).size(), 1u);
    expectSections("every row built");
    grab(page, QStringLiteral("looks-long-list-end"));
}

TEST_F(LookLayout, ListLiesOnTheCardsGrey)
{
    ASSERT_TRUE(c.commit({look(QStringLiteral("하나"))}));
    LookPanel page(c);
    page.resize(324, 560);
    page.show();
    settle();
    const QImage picture = page.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const auto at = [&](int x, int y) { return picture.pixelColor(int(x * ratio), int(y * ratio)); };
    // Inside the card's margin, and in the list's free space below the last section.
    const QColor card = at(5, 400);
    ASSERT_GT(page.section(2)->mapTo(&page, QPoint(0, page.section(2)->height())).y(), 0);
    ASSERT_LT(page.section(2)->mapTo(&page, QPoint(0, page.section(2)->height())).y(), 380);
    EXPECT_EQ(at(page.width() / 2, 400).name(), card.name());
    EXPECT_EQ(card.name(), QColor::fromRgbF(0.14f, 0.14f, 0.14f).name());
}

