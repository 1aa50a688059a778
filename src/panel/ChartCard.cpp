#include "ChartCard.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "panel/QuickCard.h"
#include "platform/Platform.h"
#include "panel/PixelFont.h"
#include "panel/RoundedShape.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <functional>

const std::array<QString, 5> ChartCard::names = {
    QStringLiteral("끔"), QStringLiteral("그레이스케일"), QStringLiteral("컬러 패치"), QStringLiteral("컬러 바"),
    QStringLiteral("레퍼런스 이미지"),
};

namespace {

const std::array<QString, 5> tips = {
    QStringLiteral("끔"), QStringLiteral("21단계 그레이스케일"), QStringLiteral("컬러 패치"), QStringLiteral("컬러 바"),
    QStringLiteral("레퍼런스 이미지"),
};

constexpr int listWidth = 188;

// The button that carries the card: it draws nothing itself, the card label fills it, and
// its whole rectangle takes clicks.
class CardButton : public QAbstractButton {
public:
    explicit CardButton(QWidget* parent) : QAbstractButton(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(156, 49); }

protected:
    void paintEvent(QPaintEvent*) override {}
};

// One chart of the list: number column, name, and a check mark on the current chart.
class ChartRow : public QAbstractButton {
public:
    ChartRow(int chart, QWidget* parent) : QAbstractButton(parent), chart_(chart)
    {
        setText(ChartCard::names[chart]);
        setAccessibleName(ChartCard::names[chart]);
        setToolTip(tips[chart]);
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setCurrent(bool current)
    {
        if (current == current_) return;
        current_ = current;
        update();
    }
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override { return {listWidth - 18, 28}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (current_) {
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(plate, QColor::fromRgbF(1, 1, 1, 0.08f));
        }
        if (isDown()) p.setOpacity(0.65);

        // Row 0 has no number but keeps the column, so every name starts at the same place.
        // The system fonts here draw digits of one width.
        const QFont number = sized(font(), 11, QFont::Medium);
        p.setFont(number);
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.6f));
        const QString digits = chart_ == 0 ? QString() : QString::asprintf("%02d", chart_);
        p.drawText(QRectF(9, 0, 17, height()), Qt::AlignLeft | Qt::AlignVCenter, digits);

        const qreal nameLeft = 9 + 17 + 9;
        const qreal checkWidth = 16;
        const QFont nameFont = font();
        p.setFont(nameFont);
        p.setPen(Qt::white);
        const qreal room = width() - 9 - nameLeft - checkWidth;
        p.drawText(QRectF(nameLeft, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetricsF(nameFont).elidedText(text(), Qt::ElideRight, room));

        if (current_) {
            QPen pen(brand(), 1.8);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            const QPointF c(width() - 9 - 6, height() / 2.0);
            const QPointF tick[] = {c + QPointF(-4.5, 0), c + QPointF(-1.5, 3.5), c + QPointF(4.5, -4)};
            p.drawPolyline(tick, 3);
        }
    }

private:
    int chart_;
    bool current_ = false;
};

// The popover: a pop-up window that closes by itself on a click outside it. A click on the
// card itself closes it without being replayed to the card, so that click does not open
// the list again at once.
class ChartList : public QWidget {
public:
    ChartList(QWidget* anchor, std::function<void()> closed)
        : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          anchor_(anchor),
          closed_(std::move(closed))
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(listWidth);
        RoundedShape::attach(this, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.fillPath(plate, QColor::fromRgbF(0.17f, 0.17f, 0.17f));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
        p.drawPath(plate);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!rect().contains(e->position().toPoint()) && anchor_ &&
            QRect(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size()).contains(e->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        QWidget::mousePressEvent(e);
    }
    void hideEvent(QHideEvent* e) override
    {
        QWidget::hideEvent(e);
        if (closed_) closed_();
    }

private:
    QPointer<QWidget> anchor_;
    std::function<void()> closed_;
};

} // namespace

ChartCard::ChartCard(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    button_ = new CardButton(this);
    button_->setAccessibleName(QStringLiteral("테스트 차트"));
    auto* inside = new QHBoxLayout(button_);
    inside->setContentsMargins(0, 0, 0, 0);
    card_ = new QuickCard(QStringLiteral("checkerboard.rectangle"), QStringLiteral("테스트 차트"), names[0], false,
                          button_);
    inside->addWidget(card_);
    column->addWidget(button_);
    connect(button_, &QAbstractButton::clicked, this, [this]() { setOpen(!open_); });
    // A plain button: its label dims while it is held down.
    auto* dim = new QGraphicsOpacityEffect(card_);
    dim->setOpacity(0.65);
    dim->setEnabled(false);
    card_->setGraphicsEffect(dim);
    connect(button_, &QAbstractButton::pressed, dim, [dim]() { dim->setEnabled(true); });
    connect(button_, &QAbstractButton::released, dim, [dim]() { dim->setEnabled(false); });

    list_ = new ChartList(button_, [this]() { open_ = false; });
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(9, 9, 9, 9);
    rows->setSpacing(4);
    for (int n = 0; n < 5; ++n) {
        auto* row = new ChartRow(n, list_);
        rows_[static_cast<size_t>(n)] = row;
        rows->addWidget(row);
        connect(row, &QAbstractButton::clicked, this, [this, n]() { choose(n); });
    }
    list_->adjustSize();

    observe(&c_);
    reread();
}

ChartCard::~ChartCard()
{
    if (list_) delete list_.data();
}

QAbstractButton* ChartCard::row(int n) const { return n >= 0 && n < 5 ? rows_[static_cast<size_t>(n)] : nullptr; }

void ChartCard::setOpen(bool open)
{
    open_ = open;
    if (open && !list_->isVisible()) {
        placeList();
        list_->show();
    } else if (!open && list_->isVisible()) {
        list_->hide();
    }
}

void ChartCard::placeList()
{
    // Above the card, centred on it: the popover's arrow points down at the card.
    const QPoint top = button_->mapToGlobal(QPoint(button_->width() / 2 - list_->width() / 2, 0));
    QPoint at(top.x(), top.y() - list_->height() - 6);
    if (const QScreen* screen = button_->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - list_->width())));
        if (at.y() < room.top()) at.setY(button_->mapToGlobal(QPoint(0, button_->height())).y() + 6);
    }
    list_->move(at);
}

void ChartCard::choose(int n)
{
    setOpen(false);
    if (n == 4) {
        // After the current event, once the list has gone.
        QPointer<Control> c(&c_);
        platform().scheduler().async([c]() {
            if (c) c->pickReference();
        });
        return;
    }
    c_.chart = n;
}

void ChartCard::reread()
{
    const qint64 chart = c_.chart;
    const bool known = chart >= 0 && chart < 5;
    card_->setDetail(known ? names[static_cast<size_t>(chart)] : QString());
    card_->setActive(chart != 0);
    for (int n = 0; n < 5; ++n) static_cast<ChartRow*>(rows_[static_cast<size_t>(n)])->setCurrent(n == chart);
}
