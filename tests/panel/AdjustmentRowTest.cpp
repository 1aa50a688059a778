// The adjustment rows on the simulated desktop: what each row shows of the selected
// display's vector, and that a slider drag and a reset each record exactly one undo entry
// before the whole changed vector goes to the controller.

#include "DarkPage.h"
#include "SimFixture.h"
#include "core/Control.h"
#include "core/Tables.h"
#include "panel/AdjustmentRow.h"
#include "panel/Brand.h"
#include "panel/DefaultSlider.h"
#include "panel/ResetIcon.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUuid>

#include <cmath>

namespace {

class AdjustmentRowTest : public SimTest {
protected:
    AdjustmentRowTest()
    {
        sim.loadDefaultScene();
        c.refresh();
    }

    // Sets one value without an undo entry and lets the rows re-read.
    void put(int index, double v)
    {
        std::vector<double> values = c.p;
        values[static_cast<std::size_t>(index)] = v;
        c.set(values);
        QCoreApplication::processEvents();
    }

    // One mouse drag across a row's slider while the button is held, as the desktop sees it.
    void drag(AdjustmentRow& row, double from, double to)
    {
        DefaultSlider* slider = row.slider();
        auto x = [&](double v) { // the pixel whose value lies nearest to v
            int best = 0;
            for (int k = 1; k < slider->width(); ++k)
                if (std::abs(slider->valueAt(k) - v) < std::abs(slider->valueAt(best) - v)) best = k;
            return best;
        };
        const int y = slider->height() / 2;
        sim.mouseButtons = 1;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x(from), y));
        for (double v = from; v <= to; v += 5) QTest::mouseMove(slider, QPoint(x(v), y));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x(to), y));
        sim.mouseButtons = 0;
        c.dragKey.reset(); // what the application's mouse-up monitor does
        QCoreApplication::processEvents();
    }

    static QColor textColour(const QPushButton* button) { return button->palette().color(QPalette::ButtonText); }

    Control c{Defaults::suite(QStringLiteral("Quorvel.PanelTest.") + QUuid::createUuid().toString(QUuid::WithoutBraces))};
};

TEST_F(AdjustmentRowTest, EveryRowTakesCaptionLimitsAndDefaultFromItsIndex)
{
    ASSERT_NE(c.selected, 0u);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const auto at = static_cast<std::size_t>(i);
        AdjustmentRow row(c, i);
        EXPECT_EQ(row.label()->text(), labels[at]);
        EXPECT_EQ(row.slider()->name(), labels[at]);
        EXPECT_EQ(row.slider()->accessibleName(), labels[at]);
        EXPECT_EQ(row.slider()->bounds().lower, limits[at].lower);
        EXPECT_EQ(row.slider()->bounds().upper, limits[at].upper);
        EXPECT_EQ(row.slider()->standard(), neutral[at]);
        EXPECT_EQ(row.slider()->step(), 1);
        EXPECT_EQ(row.resetIcon()->name(), labels[at]);
        EXPECT_EQ(row.toolTip(), i == 13 ? QStringLiteral("왼쪽 그린 · 오른쪽 마젠타") : labels[at]);
        EXPECT_EQ(row.valueButton()->toolTip(), QStringLiteral("이 항목 초기화"));
    }
}

TEST_F(AdjustmentRowTest, ValueTextTruncatesTowardZeroAndSignsByTheValue)
{
    struct Case {
        int index;
        double v;
        const char* text;
    };
    const Case cases[] = {
        {0, 100, "100%"}, {0, 85, "85%"}, {4, 99.9, "99%"}, {1, 12, "+12"}, {1, 0, "0"},
        {1, -7, "-7"},    {2, 0.6, "+0"}, {2, -0.6, "0"},   {6, -99.7, "-99"},
        {0, std::nan(""), "0"}, {1, HUGE_VAL, "0"}, {4, -HUGE_VAL, "0"},
        // Damaged stores' values, each side of where integers stop printing as integers.
        {1, 999999999999999.5, "+999999999999999"}, {1, -2e15, "-2000000000000000"}, {0, 1e20, "100000000000000000000%"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(AdjustmentRow::valueText(k.index, k.v), QString::fromUtf8(k.text)) << k.index << " " << k.v;
}

TEST_F(AdjustmentRowTest, ValueOffStandardIsAccentedAndResetsWithOneKeylessEntry)
{
    AdjustmentRow row(c, 1);
    put(1, -12);
    EXPECT_EQ(row.valueButton()->text(), QStringLiteral("-12"));
    EXPECT_EQ(textColour(row.valueButton()), brand());
    EXPECT_TRUE(row.resetIcon()->isEnabled());

    put(5, 7);
    const std::vector<double> before = c.p;
    const std::size_t entries = c.history->size();
    sim.mouseButtons = 1; // a key-less entry is recorded even while a button is down
    QTest::mouseClick(row.valueButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(c.history->size(), entries + 1);
    std::vector<double> expected = before;
    expected[1] = 0;
    EXPECT_EQ(c.p.get(), expected) << "the whole vector, only contrast reset";
    EXPECT_EQ(row.valueButton()->text(), QStringLiteral("0"));
    EXPECT_NE(textColour(row.valueButton()), brand());
    EXPECT_FALSE(row.resetIcon()->isEnabled());

    c.undoStep();
    EXPECT_EQ(c.p.get(), before) << "the entry holds the values from before the reset";

    // The arrow runs the same action; a second reset is a second entry.
    QCoreApplication::processEvents();
    QTest::mouseClick(row.resetIcon(), Qt::LeftButton);
    put(1, -3);
    QTest::mouseClick(row.resetIcon(), Qt::LeftButton);
    sim.mouseButtons = 0;
    EXPECT_EQ(c.p->at(1), 0);
    EXPECT_EQ(c.history->size(), entries + 2);
}

TEST_F(AdjustmentRowTest, NonFiniteValueShowsZeroOffStandard)
{
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        AdjustmentRow row(c, 0);
        put(0, bad);
        ASSERT_FALSE(std::isfinite(c.p.get()[0]));
        EXPECT_EQ(row.valueButton()->text(), QStringLiteral("0"));
        EXPECT_FALSE(row.atStandard());
        EXPECT_EQ(textColour(row.valueButton()), brand());
    }
}

TEST_F(AdjustmentRowTest, ResetAtStandardStillRecordsAndEndsBypass)
{
    AdjustmentRow row(c, 0);
    ASSERT_EQ(c.p->at(0), 100);
    EXPECT_EQ(row.valueButton()->text(), QStringLiteral("100%"));
    EXPECT_FALSE(row.resetIcon()->isEnabled());
    EXPECT_TRUE(row.valueButton()->isEnabled());

    c.bypass = true;
    const std::size_t entries = c.history->size();
    QTest::mouseClick(row.valueButton(), Qt::LeftButton);
    EXPECT_EQ(c.history->size(), entries + 1);
    EXPECT_FALSE(c.bypass) << "the unchanged vector went through Control::set";
}

TEST_F(AdjustmentRowTest, OneDragIsOneUndoEntryHoldingTheValuesFromBeforeIt)
{
    AdjustmentRow row(c, 2);
    row.resize(318, 24);
    row.show();
    QCoreApplication::processEvents();
    put(3, 9);
    const std::vector<double> before = c.p;
    const std::size_t entries = c.history->size();

    drag(row, 0, 30);
    EXPECT_EQ(c.history->size(), entries + 1) << "one entry for the whole drag";
    std::vector<double> expected = before;
    expected[2] = 30;
    EXPECT_EQ(c.p.get(), expected);
    EXPECT_EQ(row.valueButton()->text(), QStringLiteral("+30"));

    drag(row, 30, 80);
    EXPECT_EQ(c.history->size(), entries + 2) << "a new drag is a new entry";
    EXPECT_EQ(c.p->at(2), 80);

    c.undoStep();
    EXPECT_EQ(c.p->at(2), 30);
    c.undoStep();
    EXPECT_EQ(c.p.get(), before);
}

// The value button keeps the looks it drew and copies them at later paints; whether a
// look is drawn for the first time, copied, or drawn again after a new colour let it go,
// the button looks as a plain push button with its style sheet, palette and text draws
// itself, pixel for pixel. The suite runs this at device pixel ratio 2 as well.
TEST_F(AdjustmentRowTest, TheValueLooksAsThePlainButtonDrawsIt)
{
    AdjustmentRow row(c, 6); // colour temperature: signed values, −100 to +100
    darkPage(row);
    row.resize(320, 30);
    row.show();
    QCoreApplication::processEvents();
    QPushButton* value = row.valueButton();
    QPushButton plain(&row);
    plain.setStyleSheet(value->styleSheet());
    plain.setGeometry(0, 0, value->width(), value->height());
    plain.lower();
    std::vector<double> values;
    for (int v = -100; v <= 100; v += 3) values.push_back(v);
    for (int v = 100; v >= -100; v -= 9) values.push_back(v); // kept looks, some let go
    // "0" in the standard's colour, in the brand colour (just off the standard), and back.
    for (double v : {0.0, -0.5, 0.0, -0.5}) values.push_back(v);
    int differing = 0;
    for (double v : values) {
        put(6, v);
        plain.setText(value->text());
        plain.setPalette(value->palette());
        plain.setFont(value->font());
        differing += value->grab().toImage().convertToFormat(QImage::Format_RGB32)
                     != plain.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    EXPECT_EQ(differing, 0) << "values that look otherwise, of " << values.size();
}

} // namespace
