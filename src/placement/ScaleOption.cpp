/*
 * Shows one of several HiDPI forms for the selected display, or none, above a note about windows.
 * The constructor builds all the forms once and stacks them; after that reread() only picks a
 * state from the control, refills texts and switches visibility. The buttons call straight into
 * the control and change nothing here, so the view follows once reread() runs again. Folding the
 * offer is the exception: it is handled between the header and its content, without the control.
 */
#include "ScaleOption.h"

#include "core/Control.h"
#include "core/DisplayModeText.h"
#include "panel/CheckMark.h"
#include "panel/Glyph.h"
#include "panel/PixelFont.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

constexpr qreal captionPixels = 10;

QLabel* caption(const QString& text, bool secondary, bool wraps, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(sized(label->font(), captionPixels));
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText); // names and notes are shown verbatim
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(255, 255, 255, 153));
        label->setPalette(p);
    }
    return label;
}

// The folded section's title with its chevron; clicking it folds or unfolds the section.
class DisclosureHeader : public QAbstractButton {
public:
    DisclosureHeader(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        // The checked state is the unfolded state: it picks the chevron in paintEvent(), and its
        // toggled signal shows the content.
        setCheckable(true);
        setFont(sized(font(), 12));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    // The 18 pixels are the text inset used in paintEvent(), which leaves the first 12 for the
    // chevron; change both together or the title is cut.
    QSize sizeHint() const override { return QSize(18 + fontMetrics().horizontalAdvance(text()), fontMetrics().height() + 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor ink = palette().color(QPalette::WindowText);
        drawGlyph(painter, isChecked() ? GlyphShape::ChevronDown : GlyphShape::ChevronRight, QRectF(0, 0, 12, height()),
                  8, 1.6, ink);
        painter.setPen(ink);
        painter.setFont(font());
        painter.drawText(rect().adjusted(18, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The "checkmark.circle" symbol beside the in-HiDPI text.
class CheckCircle : public QWidget {
public:
    // The colour is fixed at construction, so a later palette change of the text beside it does
    // not reach the circle.
    CheckCircle(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(13, 13); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawCheckCircle(painter, QRectF(rect()), 11, false, colour_);
    }

private:
    QColor colour_;
};

} // namespace

ScaleOption::ScaleOption(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("ScaleOption"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    buildLink();
    buildInHiDPI();
    matchingButton_ = new QPushButton(QStringLiteral("같은 해상도로 HiDPI 적용"), this);
    connect(matchingButton_, &QPushButton::clicked, this, [this]() { c_.forceScale(); });
    buildOffer();
    windowNote_ = caption(QString(), false, true, this);
    windowNote_->setObjectName(QStringLiteral("WindowNote"));
    // A braced list in a range-for needs one element type, hence the casts of the button and the
    // label to QWidget.
    for (QWidget* item : {link_, inHiDPI_, static_cast<QWidget*>(matchingButton_), offer_,
                          static_cast<QWidget*>(windowNote_)})
        stack->addWidget(item);
    observe(&c_);
    // Gives the first state: the builders leave all the forms unhidden and the link and apply
    // texts empty.
    reread();
}

void ScaleOption::buildLink()
{
    link_ = new QWidget(this);
    auto* row = new QHBoxLayout(link_);
    row->setContentsMargins(0, 0, 0, 0);
    linkText_ = caption(QString(), false, false, link_);
    // One line: a long name is cut rather than widening the popover.
    linkText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    linkButton_ = new QPushButton(link_);
    // The button has two captions, set in reread(), but makes the same call for a finished link
    // and for one still connecting.
    connect(linkButton_, &QPushButton::clicked, this, [this]() { c_.endScale(); });
    row->addWidget(linkText_, 1);
    row->addWidget(linkButton_);
}

void ScaleOption::buildInHiDPI()
{
    inHiDPI_ = new QWidget(this);
    auto* row = new QHBoxLayout(inHiDPI_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    inHiDPIText_ = caption(QStringLiteral("HiDPI 사용 중 · 가상 화면 불필요"), true, false, inHiDPI_);
    // The circle copies the label's ink, so the label must exist first.
    row->addWidget(new CheckCircle(inHiDPIText_->palette().color(QPalette::WindowText), inHiDPI_));
    row->addWidget(inHiDPIText_, 1);
}

void ScaleOption::buildOffer()
{
    offer_ = new QWidget(this);
    auto* outer = new QVBoxLayout(offer_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    disclosure_ = new DisclosureHeader(QStringLiteral("HiDPI 강제 적용"), offer_);
    outer->addWidget(disclosure_);

    offerContent_ = new QWidget(offer_);
    auto* body = new QVBoxLayout(offerContent_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    body->addWidget(caption(QStringLiteral("가상 화면을 2배로 렌더링해 이 화면에 미러링합니다. 앱 종료 시 해제되며 "
                                           "주사율이 달라질 수 있습니다."),
                            true, true, offerContent_));
    trustNote_ = caption(QStringLiteral("창 자동 복원 꺼짐 · 전환할 때 창이 이동할 수 있습니다."), false, true, offerContent_);
    body->addWidget(trustNote_);
    applyButton_ = new QPushButton(offerContent_);
    connect(applyButton_, &QPushButton::clicked, this, [this]() { c_.forceScale(); });
    body->addWidget(applyButton_, 0, Qt::AlignLeft);
    trustButton_ = new QPushButton(QStringLiteral("창 자동 복원 권한 요청"), offerContent_);
    trustButton_->setFont(sized(trustButton_->font(), 10));
    connect(trustButton_, &QPushButton::clicked, this, [this]() { c_.requestTrust(); });
    body->addWidget(trustButton_, 0, Qt::AlignLeft);
    // The texts keep clear of the buttons' edges, as on every other button of the panel.
    for (QPushButton* button : {applyButton_, trustButton_})
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; }"));
    outer->addWidget(offerContent_);
    offerContent_->setVisible(false); // folded until the user opens it
    // The header starts unchecked and toggled fires only on a change, so the hidden start above
    // has to be set by hand to agree with it. reread() leaves the fold alone, so it survives a
    // spell in another state.
    connect(disclosure_, &QAbstractButton::toggled, offerContent_, &QWidget::setVisible);
}

void ScaleOption::reread()
{
    const std::optional<VirtualPair>& pair = c_.virtual_.get();
    const std::optional<DisplayMode>& current = c_.current.get();
    // The order decides. A pair wins over whatever mode is current, so its button stays reachable
    // while connecting, and the empty check comes before retina(), which needs a mode. Offer
    // therefore implies that a current mode exists.
    if (pair) state_ = State::Link;
    else if (!current) state_ = State::Nothing;
    else if (retina(*current)) state_ = State::InHiDPI;
    else if (c_.matchingRetina()) state_ = State::Matching;
    else state_ = State::Offer;

    if (pair) {
        linkText_->setText(pair->linked ? QStringLiteral("가상 HiDPI · ") + pair->name
                                        : QStringLiteral("가상 화면 연결 중…"));
        linkButton_->setText(pair->linked ? QStringLiteral("해제") : QStringLiteral("취소"));
    }
    if (state_ == State::Offer) {
        // Mode sizes are wider than int, so they are capped before the cast. For 5120 × 2880 the
        // factor is 0.75 and the button reads 3840 × 2160.
        constexpr std::size_t largest = std::numeric_limits<int>::max();
        const auto [w, h] = VirtualPair::resolution(int(std::min(current->width, largest)),
                                                    int(std::min(current->height, largest)));
        applyButton_->setText(QStringLiteral("가상 HiDPI 적용 · %1 × %2").arg(w).arg(h));
        trustNote_->setVisible(!c_.trusted);
        trustButton_->setVisible(!c_.trusted);
    }
    // At most one of the four shows; in State::Nothing all are hidden.
    link_->setVisible(state_ == State::Link);
    inHiDPI_->setVisible(state_ == State::InHiDPI);
    matchingButton_->setVisible(state_ == State::Matching);
    offer_->setVisible(state_ == State::Offer);

    windowNote_->setText(c_.windowNote);
    // An empty label would still take its place and the 10 pixels of spacing in the stack.
    windowNote_->setVisible(!c_.windowNote->isEmpty());
}
