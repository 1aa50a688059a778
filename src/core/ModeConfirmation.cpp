#include "core/ModeConfirmation.h"

#include "core/Control.h"
#include "core/Monitor.h"
#include "core/ScreenPoints.h"
#include "panel/Brand.h"
#include "panel/OutlinedPlate.h"
#include "panel/RoundedShape.h"
#include "platform/Platform.h"
#include "panel/PixelFont.h"
#include "platform/qt/WindowLevels.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {


const QColor background(30, 30, 32);
// The rounded corners and the one-pixel outline of the panel's other floating surfaces.
constexpr qreal cornerRadius = 10;
const QColor outline(255, 255, 255, 28);
const QColor primaryText(236, 236, 236);
const QColor secondaryText(152, 152, 157);

// One line of text shortened in the middle to the width it is given, so both the start
// and the end of a long display name stay readable.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(const QString& text, QWidget* parent = nullptr) : QLabel(parent), full(text)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setText(full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(full, Qt::ElideMiddle, event->size().width()));
    }

private:
    const QString full;
};

// A display drawn as a rounded screen on a stand, in the size of the heading text.
QPixmap displaySymbol(int size, qreal ratio)
{
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(primaryText, size / 14.0);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const qreal s = size;
    painter.drawRoundedRect(QRectF(s * 0.08, s * 0.16, s * 0.84, s * 0.56), s * 0.06, s * 0.06);
    painter.drawLine(QPointF(s * 0.5, s * 0.72), QPointF(s * 0.5, s * 0.84));
    painter.drawLine(QPointF(s * 0.32, s * 0.86), QPointF(s * 0.68, s * 0.86));
    return pixmap;
}

// The screen a rectangle lies on most, as a window's screen is chosen.
std::optional<Screen> screenOf(const Rect& frame)
{
    std::optional<Screen> best;
    double bestArea = 0;
    for (const Screen& s : platform().screens().screens()) {
        const Rect overlap = s.frame.intersected(frame);
        const double area = overlap.isNull() ? 0 : overlap.width() * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    return best;
}

QString buttonStyle(const QColor& fill, const QColor& text)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 7px;"
                          " padding: 0 18px; min-height: 30px; font-size: 14px; }"
                          "QPushButton:pressed { background: %3; }")
        .arg(fill.name(), text.name(), fill.darker(125).name());
}

} // namespace

// No title bar and no close button: the panel ends only through its answers, never by being
// closed while its countdown keeps running unseen.
ModeConfirmation::ModeConfirmation(Control* c, const QString& display, const QString& resolution, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), c(c), display(display),
      resolution(resolution)
{
    setWindowTitle(QStringLiteral("화면 설정 확인"));
    setFixedSize(panelWidth, panelHeight);

    QPalette dark = palette();
    dark.setColor(QPalette::Window, background);
    dark.setColor(QPalette::WindowText, primaryText);
    dark.setColor(QPalette::Text, primaryText);
    dark.setColor(QPalette::Button, QColor(64, 64, 68));
    dark.setColor(QPalette::ButtonText, primaryText);
    setPalette(dark);
    // The plate is painted with its corners left clear (or masked without a compositor).
    setAttribute(Qt::WA_TranslucentBackground);
    RoundedShape::attach(this, cornerRadius);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(14);
    stack->setAlignment(Qt::AlignCenter);

    auto* symbol = new QLabel(this);
    symbol->setPixmap(displaySymbol(28, devicePixelRatioF()));
    symbol->setAlignment(Qt::AlignCenter);
    stack->addWidget(symbol);

    question = new QLabel(this);
    question->setFont(sized(font(), 17, QFont::DemiBold));
    question->setAlignment(Qt::AlignCenter);
    stack->addWidget(question);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto* displayLine = new MiddleElidedLabel(display, this);
    displayLine->setAlignment(Qt::AlignCenter);
    lines->addWidget(displayLine);
    auto* resolutionLine = new QLabel(resolution, this);
    resolutionLine->setAlignment(Qt::AlignCenter);
    lines->addWidget(resolutionLine);
    stack->addLayout(lines);

    countdown = new QLabel(this);
    countdown->setAlignment(Qt::AlignCenter);
    QPalette secondary = countdown->palette();
    secondary.setColor(QPalette::WindowText, secondaryText);
    countdown->setPalette(secondary);
    stack->addWidget(countdown);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    auto* revert = new QPushButton(QStringLiteral("되돌리기"), this);
    revert->setStyleSheet(buttonStyle(QColor(72, 72, 76), primaryText));
    auto* keep = new QPushButton(QStringLiteral("유지"), this);
    keep->setStyleSheet(buttonStyle(brand(), Qt::white));
    // Neither button takes Return itself, so it always means keep.
    revert->setAutoDefault(false);
    keep->setAutoDefault(false);
    buttons->addWidget(revert);
    buttons->addWidget(keep);
    buttons->addStretch();
    stack->addLayout(buttons);

    connect(revert, &QPushButton::clicked, this, [this]() { answer(false); });
    connect(keep, &QPushButton::clicked, this, [this]() { answer(true); });

    if (c) connect(c, &Observable::objectWillChange, this, &ModeConfirmation::scheduleRender);
    render();
}

void ModeConfirmation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOutlinedPlate(painter, rect(), cornerRadius, background, outline);
}

void ModeConfirmation::placeOver(const QWidget* anchor)
{
    // The seam's screens are in root pixels; the panel's frame and this window's size are
    // logical, so both are converted there and the result back.
    std::optional<Rect> over;
    std::optional<Screen> screen;
    if (anchor) {
        over = seamFrameOfRoot(toRoot(anchor->frameGeometry()));
        screen = screenOf(*over);
    }
    // A mode change is confirmed where it happens: over the panel when the panel is on that
    // display, else centred on the display itself.
    if (c && c->previous) {
        for (const Screen& s : platform().screens().screens()) {
            if (Monitor(s).id != c->previous->first) continue;
            if (!screen || Monitor(*screen).id != Monitor(s).id) {
                screen = s;
                over.reset();
            }
            break;
        }
    }
    if (!screen) screen = platform().screens().mainScreen();

    if (screen) {
        const QRect root = rootOfSeamFrame(screen->frame);
        const double ratio = ratioAtRoot(QPointF(root.center()));
        const Size size{width() * ratio, height() * ratio};
        const Point origin = Control::confirmationOrigin(size, over, screen->visibleFrame);
        move(toLogical(rootOfSeamFrame(Rect(origin.x, origin.y, size.width, size.height)).topLeft()));
    } else if (const QScreen* qtPrimary = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(qtPrimary->availableGeometry().center());
        move(frame.topLeft());
    }
}

// The controller signals before it changes; the panel re-reads it on the next turn, once
// for any number of changes.
void ModeConfirmation::scheduleRender()
{
    if (renderPending) return;
    renderPending = true;
    const QPointer<ModeConfirmation> weak(this);
    platform().scheduler().async([weak]() {
        if (!weak) return;
        weak->renderPending = false;
        weak->render();
    });
}

void ModeConfirmation::render()
{
    if (!c) return;
    if (c->locationDecision) question->setText(QStringLiteral("변경한 위치를 유지할까요?"));
    else if (c->workspaceDecision) question->setText(QStringLiteral("작업 환경을 유지할까요?"));
    else question->setText(QStringLiteral("화면 설정을 유지할까요?"));
    countdown->setText(QString::number(*c->seconds) + QStringLiteral("초 후 이전 설정으로 돌아갑니다."));
}

// Closing it from the window manager would hide the countdown but leave it running.
void ModeConfirmation::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

// Shown but not yet mapped: the window manager takes it on every desktop, like the panel.
void ModeConfirmation::showEvent(QShowEvent* event)
{
    WindowLevels::joinAllDesktops(this);
    QWidget::showEvent(event);
}

// Escape reverts and Return keeps; the buttons leave both keys to the panel.
void ModeConfirmation::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        answer(false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        answer(true);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ModeConfirmation::answer(bool keep)
{
    if (c) c->finish(keep);
}
