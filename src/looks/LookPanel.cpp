/*
 * Sorts the controller's looks into one section per kind and creates their row widgets in batches.
 * A change of the list enters through reread(), which gives each section its share with fill() and
 * then has buildMore() create rows. Scroll bar signals reach the same buildMore() through
 * buildWhenNear(). In a section, `items` is the full share and `rows` the part already built, so
 * `rows.size()` is also the index of the next look to build.
 */
#include "looks/LookPanel.h"

#include "core/Control.h"
#include "looks/LookEntry.h"
#include "looks/LookStyle.h"
#include "panel/OutlinedPlate.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A section's background: fainter while it is empty, outlined inside its edge.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;
    // A plain field: changing it repaints nothing, so reread() calls update() after setting it.
    bool empty = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintOutlinedPlate(painter, rect(), 9, QColor::fromRgbF(1, 1, 1, empty ? 0.025f : 0.05f),
                           QColor::fromRgbF(1, 1, 1, 0.09f));
    }
};

// The count badge: a capsule of white at 0.07.
class Badge : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r(rect());
        // A radius of half the height makes the ends semicircles: a badge 18 high gets 9.
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.07f));
        // QLabel opens its own painter on this widget, and two may not be active at once. Coming
        // second, it puts the digits above the capsule.
        painter.end();
        QLabel::paintEvent(e);
    }
};

// The strings must match those in `kinds_`. Whatever is not one of the two tested here, "다중 모니터"
// included, gets the two rectangles.
GlyphShape kindSymbol(const QString& kind)
{
    if (kind == QStringLiteral("작업 환경")) return GlyphShape::Grid;
    if (kind == QStringLiteral("개별 모니터")) return GlyphShape::Display;
    return GlyphShape::TwoRects;
}

QPushButton* transferButton(const QString& text, GlyphShape shape, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFont(LookStyle::font(parent->font(), 11));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    auto* icon = new GlyphLabel(shape, 10, 1.2, button);
    icon->setFixedSize(12, 16);
    row->addWidget(icon);
    auto* label = new QLabel(text, button);
    label->setFont(button->font());
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label);
    // The button has no text of its own, just child labels. Its accessible name must therefore be
    // given, and its minimum size taken from the layout, because QPushButton measures its own text
    // and icon.
    button->setAccessibleName(text);
    button->setMinimumSize(row->sizeHint());
    return button;
}

} // namespace

LookPanel::LookPanel(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("LookPanel"));
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(10, 10, 10, 10);
    card->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->setSpacing(5);
    auto* title = new QLabel(QStringLiteral("저장된 프리셋"), this);
    title->setFont(LookStyle::font(font(), 14, QFont::DemiBold));
    header->addWidget(title);
    header->addSpacing(2);
    header->addStretch(1);
    import_ = transferButton(QStringLiteral("가져오기"), GlyphShape::ArrowIntoTray, this);
    export_ = transferButton(QStringLiteral("내보내기"), GlyphShape::ArrowOutOfTray, this);
    // The flag is the direction: true imports, false exports.
    connect(import_, &QPushButton::clicked, this, [this]() { c_.transfer(true); });
    connect(export_, &QPushButton::clicked, this, [this]() { c_.transfer(false); });
    header->addWidget(import_);
    header->addWidget(export_);
    card->addLayout(header);
    card->addWidget(LookStyle::divider(this));

    empty_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setSpacing(7);
    emptyColumn->addStretch(1);
    auto* bookmark = LookStyle::glyph(GlyphShape::Bookmark, 20, 1.6, LookStyle::secondary(), empty_);
    bookmark->setFixedSize(26, 26);
    emptyColumn->addWidget(bookmark, 0, Qt::AlignHCenter);
    auto* none = new QLabel(QStringLiteral("저장된 프리셋이 없어요."), empty_);
    none->setFont(LookStyle::font(font(), 13, QFont::Medium));
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto* hint = new QLabel(QStringLiteral("현재 설정을 저장하거나 파일에서 가져올 수 있어요."), empty_);
    hint->setFont(LookStyle::caption(font()));
    LookStyle::paintText(hint, LookStyle::secondary());
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    // Has the same stretch as the scroll area below; reread() shows exactly one of the two, which
    // then fills the card.
    card->addWidget(empty_, 1);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    auto* list = new QWidget();
    auto* stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    // Sized before the loop so that the references given to buildSection() stay valid. Sections
    // and `kinds_` share their indices from here on.
    sections_.resize(std::size_t(kinds_.size()));
    for (int i = 0; i < kinds_.size(); ++i) buildSection(sections_[std::size_t(i)], kinds_[i], list, stack);
    stack->addStretch(1);
    // Hands `list`, so far without a parent, to the scroll area. setWidget() also turns on its
    // background fill, which is why that is switched off afterwards and not before.
    scroll_->setWidget(list);
    // The list lies on the card's grey: the scroll area would fill it with the window colour.
    list->setAutoFillBackground(false);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &LookPanel::buildWhenNear);
    // New rows or a resized panel change the range without any scrolling. Each batch that
    // lengthens the list thus asks again, until enough is built below the view or no rows are
    // left.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &LookPanel::buildWhenNear);
    scroll_->viewport()->setAutoFillBackground(false);
    card->addWidget(scroll_, 1);

    observe(&c_, c_.looks);
    // Comes last because it uses the widgets and sections made above.
    reread();
}

// Makes the lasting frame of a section: header, badge, divider and an empty list layout. Later
// changes replace just the rows in that layout.
void LookPanel::buildSection(Section& section, const QString& kind, QWidget* parent, QVBoxLayout* into)
{
    auto* box = new SectionBox(parent);
    section.box = box;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->setSpacing(7);
    auto* label = new QHBoxLayout();
    label->setSpacing(5);
    auto* symbol = new GlyphLabel(kindSymbol(kind), 11, 1.2, box);
    symbol->setFixedSize(14, 16);
    section.symbol = symbol;
    label->addWidget(symbol);
    section.title = new QLabel(kind, box);
    section.title->setFont(LookStyle::font(font(), 12, QFont::DemiBold));
    label->addWidget(section.title);
    header->addLayout(label);
    header->addStretch(1);
    // Starts without text, which reread() takes as the sign that the sections were never filled.
    section.badge = new Badge(box);
    // Digits of equal width: the fixed-pitch family at the caption size.
    QFont digits = LookStyle::font(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10, QFont::DemiBold);
    section.badge->setFont(digits);
    section.badge->setContentsMargins(7, 3, 7, 3);
    LookStyle::paintText(section.badge, LookStyle::secondary());
    header->addWidget(section.badge);
    column->addLayout(header);
    section.divider = LookStyle::divider(box);
    column->addWidget(section.divider);
    section.list = new QVBoxLayout();
    section.list->setSpacing(6);
    column->addLayout(section.list);
    into->addWidget(box);
}

// The index is not checked; it must be from 0 to below kinds().size().
QString LookPanel::count(int index) const { return sections_[std::size_t(index)].badge->text(); }

namespace {
// Rows built when the card opens and each time the list scrolls near its end: more than a
// tall panel shows at once.
constexpr std::size_t rowBatch = 24;
} // namespace

// Replaces the data and drops the old rows, but builds none: the section stays without rows until
// buildMore() runs.
void LookPanel::fill(Section& section, std::vector<Look> items)
{
    for (LookEntry* row : section.rows) {
        // Out of the layout and hidden at once, the old rows take no space while they wait for
        // deletion.
        section.list->removeWidget(row);
        row->hide();
        // Later: the row may be the sender of the action that changed the list.
        row->deleteLater();
    }
    section.rows.clear();
    section.items = std::move(items);
}

bool LookPanel::buildMore(std::size_t count)
{
    // Rows come in display order; every section shows all along with its header and count.
    // The list keeps more than a viewport of built rows below what is shown, so the sections
    // below a long one are only reached once its rows are all there.
    std::size_t built = 0;
    bool complete = true;
    for (Section& section : sections_) {
        // `built` runs on across the sections, so `count` is the budget of the whole call. With
        // sections of 30 and 10 looks and a count of 24, the first call builds 24 rows of the
        // first section; the next builds its last 6 and then the 10 of the second.
        while (section.rows.size() < section.items.size() && built < count) {
            auto* row = new LookEntry(c_, section.items[section.rows.size()], section.box);
            section.list->addWidget(row);
            section.rows.push_back(row);
            ++built;
        }
        // Still evaluated once the budget is spent, so unbuilt rows in a later section make the
        // result true.
        complete = complete && section.rows.size() == section.items.size();
    }
    return !complete;
}

void LookPanel::buildWhenNear()
{
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // Keeps two viewport heights in reserve. With a viewport of 400 and a maximum of 1000, a value
    // of 300 leaves 700, less than 800, and builds a batch; a value of 200 leaves 800 and does
    // not.
    if (bar->maximum() - bar->value() < 2 * scroll_->viewport()->height()) buildMore(rowBatch);
}

void LookPanel::reread()
{
    const std::vector<Look>& looks = c_.looks;
    export_->setEnabled(!looks.empty());
    empty_->setVisible(looks.empty());
    scroll_->setVisible(!looks.empty());
    // The badge test lets the first call through when there are no looks: both lists are then
    // empty and equal, but the badges still need their "0".
    if (looks == shown_ && !sections_.front().badge->text().isEmpty()) return;
    shown_ = looks;
    // As many rows as were there before, so a change deep in a long list keeps its place.
    std::size_t built = 0;
    for (const Section& section : sections_) built += section.rows.size();

    for (int i = 0; i < kinds_.size(); ++i) {
        Section& section = sections_[std::size_t(i)];
        std::vector<Look> items;
        // Keeps the list's order within a section. A look whose kind() is not in `kinds_` appears
        // in no section, so a new kind needs an entry there.
        std::copy_if(looks.begin(), looks.end(), std::back_inserter(items),
                     [&](const Look& l) { return l.kind() == kinds_[i]; });
        // Read before `items` is moved into fill() below.
        const bool none = items.empty();
        // The header knows the box only as a QWidget; the cast holds because buildSection() stores
        // nothing but a SectionBox there.
        static_cast<SectionBox*>(section.box)->empty = none;
        section.box->update();
        const QColor colour = none ? LookStyle::secondary() : QColor(Qt::white);
        LookStyle::paintText(section.title, colour);
        LookStyle::paintText(section.symbol, colour);
        section.badge->setText(QString::number(items.size()));
        section.divider->setVisible(!none);
        fill(section, std::move(items));
    }
    // With 60 rows built before, 60 are built again; with 5, a batch of 24. The old number had to
    // be taken before fill() cleared the rows.
    buildMore(std::max(built, rowBatch));
}

// This grey also shows behind the list, since neither the viewport nor the list fills its own
// background.
void LookPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, QColor::fromRgbF(0.14f, 0.14f, 0.14f));
}
