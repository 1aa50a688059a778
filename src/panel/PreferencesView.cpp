/*
 * Builds a page of titled plates once, in the constructor, and from then on changes only check
 * marks, texts, colours and visibility. A click on the resume, restore, confirm or chart control
 * writes straight into `Control`, while the login switch goes through `update`, which asks the
 * login item and then reads back what came of it. `refresh` keeps the login status and the capture
 * permission in `login_` and `capture_`, and `sync` draws these together with the settings of
 * `Control`. `sync` uses the controls without null checks, so it may run only after every row is
 * built.
 */
#include "PreferencesView.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "panel/OutlinedPlate.h"
#include "platform/Platform.h"
#include "panel/PixelFont.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QColor secondary = QColor::fromRgbF(1, 1, 1, 0.6f);
const QColor green = QColor::fromRgbF(0.2f, 0.78f, 0.35f);
const QColor orange = QColor::fromRgbF(1.0f, 0.62f, 0.04f);

// The size goes to `sized` and so counts logical pixels: 13 gives a 13-pixel text. The label
// wraps, so a long title or detail makes its row taller instead of being cut off.
QLabel* text(const QString& s, qreal points, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(s, parent);
    label->setFont(sized(label->font(), points, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

// A small on/off switch in the accent colour.
class Switch : public QAbstractButton {
public:
    // Being checkable, the button flips its own state before it emits `clicked`, so the handlers
    // receive the new state as their argument.
    explicit Switch(QWidget* parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setFixedSize(32, 18);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) p.setOpacity(0.4);
        // The inset of half a pixel turns the 32 by 18 box into a track of 31 by 17 with end
        // radius 8.5. The knob is then 14 wide and lies 1.5 inside the track: its left edge is at
        // 2 when off and at 31.5 - 1.5 - 14 = 16 when on.
        const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(track, track.height() / 2, track.height() / 2);
        p.fillPath(path, isChecked() ? brand() : QColor::fromRgbF(1, 1, 1, 0.18f));
        const qreal d = track.height() - 3;
        const qreal x = isChecked() ? track.right() - 1.5 - d : track.left() + 1.5;
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? QColor(230, 230, 230) : QColor(Qt::white));
        p.drawEllipse(QRectF(x, track.top() + 1.5, d, d));
    }
};

// The coloured dot of a permission row.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(6, 6); }
    void setColour(const QColor& colour)
    {
        colour_ = colour;
        QWidget::update();
    }
    const QColor& colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor colour_ = orange;
};

// A section's plate: faint fill with a faint border, rounded 10.
class Plate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintOutlinedPlate(p, rect(), 10, QColor::fromRgbF(1, 1, 1, 0.038f), QColor::fromRgbF(1, 1, 1, 0.075f));
    }
};

QPushButton* smallButton(const QString& title, QWidget* parent)
{
    auto* button = new QPushButton(title, parent);
    button->setFont(sized(button->font(), 11, QFont::Normal));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,40); border: 1px solid rgba(255,255,255,25);"
        " border-radius: 5px; padding: 2px 9px; }"
        "QPushButton:pressed { background: rgba(255,255,255,20); }"));
    return button;
}

} // namespace

PreferencesView::PreferencesView(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("PreferencesView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Read before the `sync` at the end of the constructor, which draws both values.
    login_ = item_.status();
    capture_ = platform().capture().preflightAccess();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 0, 16, 16);
    page->setSpacing(14);

    // General.
    QWidget* loginRow = setting(QStringLiteral("컴퓨터에 로그인하면 Ondalis 자동 실행"), QString(), loginSwitch_);
    // The controls listen to `clicked` and not `toggled`: `clicked` comes from a user's action,
    // never from `setChecked`, so showing a stored state cannot register or unregister the login
    // item.
    connect(loginSwitch_, &QAbstractButton::clicked, this, [this](bool on) { update(on); });

    // A row of its own that `sync` hides while `failure_` is empty; a hidden widget takes no room
    // in the layout, so the plate closes up.
    failureBox_ = new QWidget(this);
    auto* failureLayout = new QVBoxLayout(failureBox_);
    failureLayout->setContentsMargins(14, 0, 14, 6);
    failureText_ = text(QString(), 10, QFont::Normal, secondary, failureBox_);
    failureLayout->addWidget(failureText_);

    QWidget* resumeRow = setting(QStringLiteral("앱을 열 때 마지막 색상 설정 불러오기"), QString(), resumeSwitch_);
    connect(resumeSwitch_, &QAbstractButton::clicked, this, [this](bool on) { c_.resumeLast = on; });

    QWidget* restoreRow = setting(QStringLiteral("앱을 종료할 때 원래 색상으로 되돌리기"), QString(), restoreSwitch_);
    // The saturation correction ends with the program whatever this switch says.
    restoreRow->setToolTip(QStringLiteral("채도 보정은 이 설정과 관계없이 종료할 때 해제됩니다."));
    connect(restoreSwitch_, &QAbstractButton::clicked, this, [this](bool on) { c_.restoreOriginal = on; });

    // The list order is the order on the page. No rule stands between the login row and the
    // failure box, so the message reads as part of that row.
    page->addWidget(section(QStringLiteral("일반"), {loginRow, failureBox_, rule(), resumeRow, rule(), restoreRow}));

    // Display.
    QWidget* confirmRow = setting(QStringLiteral("화면 설정을 바꿀 때 확인"),
                                  QStringLiteral("해상도·주사율·화면 배치를 바꾼 뒤 유지할지 물어요."), confirmSwitch_);
    connect(confirmSwitch_, &QAbstractButton::clicked, this, [this](bool on) { c_.confirmChanges = on; });

    chartScreens_ = new QComboBox(this);
    chartScreens_->setAccessibleName(QStringLiteral("테스트 차트를 띄울 화면"));
    chartScreens_->setFont(sized(chartScreens_->font(), 11, QFont::Normal));
    // The order of the two entries matters: `sync` selects them by index, 0 for all screens and 1
    // for the selected one, while the handler below reads the flag stored with the entry.
    chartScreens_->addItem(QStringLiteral("모든 화면"), false);
    chartScreens_->addItem(QStringLiteral("선택한 화면만"), true);
    chartScreens_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(chartScreens_, &QComboBox::activated, this,
            [this](int index) { c_.selectedChartOnly = chartScreens_->itemData(index).toBool(); });
    QWidget* chartRow = row(QStringLiteral("테스트 차트를 띄울 화면"), QString(), chartScreens_);

    page->addWidget(section(QStringLiteral("디스플레이"), {confirmRow, rule(), chartRow}));

    // Permissions.
    QPushButton* recheck = smallButton(QStringLiteral("다시 확인"), this);
    recheck->setAccessibleName(QStringLiteral("권한 다시 확인"));
    connect(recheck, &QPushButton::clicked, this, &PreferencesView::refresh);
    page->addWidget(section(QStringLiteral("접근 권한"),
                            {permission(QStringLiteral("화면 기록")), rule(),
                             row(QStringLiteral("권한 상태 새로고침"), QString(), recheck)}));

    // About. The program does not update itself: new versions come with the distribution's
    // packages, so there is nothing to check here.
    page->addWidget(section(QStringLiteral("Ondalis 정보"),
                            {row(QStringLiteral("버전 ") + version(),
                                 QStringLiteral("새 버전은 배포판의 패키지 관리자로 설치해요."), nullptr)}));
    page->addStretch(1);

    // The permission or the login item may have been changed while another program was in front,
    // so both are read again. With `this` as the context, the connection ends with the page.
    connect(&platform().events(), &Events::didBecomeActive, this, &PreferencesView::refresh);
    // These are the four settings of `Control` that `sync` reads; a further setting shown on the
    // page has to be added in both places.
    observe(&c_, c_.resumeLast, c_.restoreOriginal, c_.confirmChanges, c_.selectedChartOnly);
    sync();
}

QString PreferencesView::version()
{
    // QStringLiteral accepts nothing but a string literal, so the build has to define the macro
    // with its quotes.
    const QString v = QStringLiteral(QUORVEL_VERSION);
    return v.isEmpty() ? QStringLiteral("—") : v;
}

// Leaves `failure_` alone: a message about a failed login change survives later refreshes until
// the next `update` clears it.
void PreferencesView::refresh()
{
    login_ = item_.status();
    capture_ = platform().capture().preflightAccess();
    c_.checkTrust();
    sync();
}

// The switch has already flipped when this runs, and the re-read corrects it. If switching on
// fails while the item is not registered, `failure_` gets its text, `refresh` reads the unchanged
// status, and `sync` sets the switch back to off and shows the message.
void PreferencesView::update(bool on)
{
    failure_.clear();
    const bool done = on ? item_.registerItem() : item_.unregisterItem();
    if (!done) failure_ = QStringLiteral("자동 실행 설정을 바꾸지 못했어요.");
    refresh();
}

void PreferencesView::reread() { sync(); }

// Also runs for show events sent by the window system, such as when a minimized window comes back.
void PreferencesView::showEvent(QShowEvent* e)
{
    ObservingView::showEvent(e);
    refresh();
}

void PreferencesView::sync()
{
    // The switches show what is stored now, never just what was asked for.
    const auto show = [](QAbstractButton* button, bool on) {
        // Keeps `setChecked` from emitting `toggled`, so drawing a state is not heard as a change
        // of it. The repaint does not depend on signals and still happens.
        const QSignalBlocker quiet(button);
        button->setChecked(on);
    };
    // Only `enabled` counts as on; with any other status the switch shows off.
    show(loginSwitch_, login_ == LoginItem::Status::enabled);
    show(resumeSwitch_, c_.resumeLast);
    show(restoreSwitch_, c_.restoreOriginal);
    show(confirmSwitch_, c_.confirmChanges);
    {
        const QSignalBlocker quiet(chartScreens_);
        chartScreens_->setCurrentIndex(c_.selectedChartOnly ? 1 : 0);
    }
    failureText_->setText(failure_);
    failureBox_->setVisible(!failure_.isEmpty());
    // Only the colour effects record the screen, and only on a platform whose capture takes
    // pictures; elsewhere no permission applies and the row says so instead of showing one
    // as granted.
    if (!platform().colorEffects() || !platform().capture().recordsScreen()) {
        // The cast holds because `permission` creates this widget as a `Dot`. The return below
        // ends the whole method, so updates for new rows belong above this test.
        static_cast<Dot*>(captureDot_)->setColour(secondary);
        captureText_->setText(QStringLiteral("사용하지 않음"));
        return;
    }
    static_cast<Dot*>(captureDot_)->setColour(capture_ ? green : orange);
    captureText_->setText(capture_ ? QStringLiteral("허용됨") : QStringLiteral("허용 필요"));
}

// The rows come in as children of the page; the plate takes them over and deletes them with
// itself. With no spacing between them, the widgets from `rule` are the only separation.
QWidget* PreferencesView::section(const QString& title, const QList<QWidget*>& rows)
{
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* heading = text(title, 11, QFont::DemiBold, secondary, box);
    heading->setContentsMargins(2, 0, 0, 0);
    column->addWidget(heading);

    auto* plate = new Plate(box);
    auto* list = new QVBoxLayout(plate);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (QWidget* r : rows) {
        r->setParent(plate);
        list->addWidget(r);
    }
    column->addWidget(plate);
    return box;
}

// An empty `detail` leaves the title alone, and a null `accessory` leaves the right side empty.
// The texts have the stretch, so they take the spare width and push the accessory to the right
// edge. The height is only a minimum and grows with wrapped text.
QWidget* PreferencesView::row(const QString& title, const QString& detail, QWidget* accessory)
{
    auto* line = new QWidget(this);
    line->setMinimumHeight(37);
    auto* across = new QHBoxLayout(line);
    across->setContentsMargins(14, 8, 14, 8);
    across->setSpacing(16);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(text(title, 13, QFont::Medium, Qt::white, line));
    if (!detail.isEmpty()) texts->addWidget(text(detail, 11, QFont::Normal, secondary, line));
    across->addLayout(texts, 1);

    if (accessory) {
        accessory->setParent(line);
        across->addWidget(accessory, 0, Qt::AlignVCenter);
    }
    return line;
}

// Fills the caller's pointer through the reference, so the member can be connected only after this
// call. The switch paints no text; the title therefore also serves as its accessible name.
QWidget* PreferencesView::setting(const QString& title, const QString& detail, QAbstractButton*& toggle)
{
    toggle = new Switch(this);
    toggle->setAccessibleName(title);
    return row(title, detail, toggle);
}

// Stores the dot and the label in `captureDot_` and `captureText_`, which `sync` fills in. A
// second call would redirect both members to the new row and leave the first one without updates.
QWidget* PreferencesView::permission(const QString& title)
{
    auto* state = new QWidget(this);
    auto* across = new QHBoxLayout(state);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(6);
    captureDot_ = new Dot(state);
    captureText_ = text(QString(), 11, QFont::Normal, secondary, state);
    // Without wrapping, the label asks for the full width of its text, so the state stays on one
    // line beside the title.
    captureText_->setWordWrap(false);
    across->addWidget(captureDot_, 0, Qt::AlignVCenter);
    across->addWidget(captureText_, 0, Qt::AlignVCenter);
    return row(title, QString(), state);
}

// Makes a new widget on each call, since a widget can have only one place in a layout. The side
// margins of 14 match those of `row`, so the line starts where the titles do.
QWidget* PreferencesView::rule()
{
    auto* holder = new QWidget(this);
    holder->setFixedHeight(1);
    auto* across = new QHBoxLayout(holder);
    across->setContentsMargins(14, 0, 14, 0);
    auto* line = new QWidget(holder);
    line->setFixedHeight(1);
    // A plain child widget does not paint its Window colour by itself; without this the line would
    // be invisible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(1, 1, 1, 0.075f));
    line->setPalette(palette);
    across->addWidget(line);
    return holder;
}
