/*
 * Builds its content once, in the constructor: either a column of clickable rows in a scroll area
 * or a short message. Rows are made in the order of the entries, so a row's position is also the
 * index that a click reports. The current entry is known only by its text, which is compared when
 * the rows are ticked and again when the list scrolls to it on first showing. With a message, the
 * row list stays empty and the scroll area null.
 */
#include "ModeList.h"

#include "core/DisplayModeText.h"
#include "panel/Brand.h"
#include "panel/CheckMark.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int rowHeight = 28;
constexpr int rowSpacing = 2;
// Ten rows take 10 * 30 - 2 = 298, just under this limit.
constexpr int tallest = 300;  // ten rows show without scrolling
constexpr int listPadding = 9;
constexpr int messagePadding = 10;

// One entry: its text, and a tick for the current entry on a faint plate.
class ModeListRow : public QAbstractButton {
public:
    ModeListRow(const QString& text, bool current, QWidget* parent) : QAbstractButton(parent), current_(current)
    {
        setText(text);
        setObjectName(QStringLiteral("ModeListRow"));
        setFixedHeight(rowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(text);
    }

    bool current() const { return current_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (current_ || isDown()) {
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(plate, QColor(255, 255, 255, current_ ? 20 : 12));
        }
        const QColor ink = palette().color(QPalette::ButtonText);
        painter.setPen(ink);
        painter.setFont(font());
        // The right inset of 28 clears the tick's 9 + 14 with 5 to spare, and applies without a
        // tick too, so texts have the same room in each row.
        painter.drawText(rect().adjusted(9, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (current_) drawCheckMark(painter, QRectF(width() - 9 - 14, 0, 14, height()), 11, 1.8, brand());
    }

private:
    bool current_;
};

} // namespace

ModeList::ModeList(Kind kind, std::vector<DisplayMode> entries, std::optional<QString> current, bool virtualActive,
                   QWidget* parent)
    : QWidget(parent), kind_(kind), entries_(std::move(entries)), current_(std::move(current))
{
    setObjectName(QStringLiteral("ModeList"));
    // Checked first, so the message replaces the rows even when there are entries.
    if (virtualActive) buildMessage(QStringLiteral("HiDPI 메뉴에서 가상 HiDPI를 해제한 뒤 변경하세요."), 200);
    else if (entries_.empty()) buildMessage(QStringLiteral("지원 모드 없음"), 0);
    else buildRows();
}

// The `current` text given to the constructor must match this wording exactly, or no row is
// ticked.
QString ModeList::text(Kind kind, const DisplayMode& mode)
{
    return kind == Kind::Resolution ? sizeLabel(mode) : hz(mode);
}

int ModeList::listWidth(Kind kind) { return kind == Kind::Resolution ? 194 : 118; }

void ModeList::buildMessage(const QString& text, int width)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(messagePadding, messagePadding, messagePadding, messagePadding);
    message_ = new QLabel(text, this);
    // Width 0 leaves the label on one line at its natural width; a wrapping text needs a fixed
    // width to settle its height.
    if (width > 0) {
        message_->setWordWrap(true);
        message_->setFixedWidth(width);
    }
    layout->addWidget(message_);
}

void ModeList::buildRows()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(listPadding, listPadding, listPadding, listPadding);

    // Has no parent until setWidget() below hands it to the scroll area, which then owns it.
    auto* column = new QWidget();
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(rowSpacing);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const QString label = text(kind_, entries_[i]);
        // Entries with the same label are all ticked, since only the text is compared.
        auto* row = new ModeListRow(label, current_ && label == *current_, column);
        connect(row, &QAbstractButton::clicked, this, [this, i]() { emit picked(int(i)); });
        stack->addWidget(row);
        rows_.append(row);
    }

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ModeListScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the range and position, which scrollToCurrent() uses.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int n = int(entries_.size());
    // The column has its full height, so the scroll range is known before it first shows.
    column->setFixedSize(listWidth(kind_), (rowHeight + rowSpacing) * n - rowSpacing);
    scroll_->setWidget(column);
    scroll_->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns this fill on.
    column->setAutoFillBackground(false);
    scroll_->setFixedSize(listWidth(kind_), std::min(tallest, (rowHeight + rowSpacing) * n - rowSpacing));
    layout->addWidget(scroll_);
}

void ModeList::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first showing scrolls, so a list shown again keeps the position the user left it
    // at.
    if (!scrolled_) {
        scrolled_ = true;
        scrollToCurrent();
    }
}

void ModeList::scrollToCurrent()
{
    if (!scroll_ || !current_) return;
    const auto found = std::find_if(rows_.begin(), rows_.end(),
                                    [this](const QAbstractButton* row) { return row->text() == *current_; });
    if (found == rows_.end()) return;
    const int index = int(found - rows_.begin());
    // Puts the row's middle in the middle of the view where the range allows. With 12 rows in a
    // view of 300 the range ends at 58: row index 6 has its middle at 194 and scrolls to 44, while
    // index 10 would ask for 164 and gets 58.
    const int middle = index * (rowHeight + rowSpacing) + rowHeight / 2;
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(std::clamp(middle - scroll_->viewport()->height() / 2, bar->minimum(), bar->maximum()));
}
