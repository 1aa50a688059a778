/*
 * Keeps one row in step with the controller. Notifications arrive in reread(), which compares the
 * state derived from the controller with the one last built, and replaces the row's single content
 * widget when they differ. In the normal state it then refreshes the summary and the active mark
 * in place. Clicks write to the controller and not to the row: filling or emptying `replacing` or
 * `deleting` changes what currentState() answers at the next reread. The child pointers refer to
 * widgets inside the content, so they are reset together before new content is built.
 */
#include "looks/LookEntry.h"

#include "core/Control.h"
#include "looks/LookStyle.h"
#include "looks/SameText.h"
#include "panel/Brand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The controller is held by reference and must outlive the row. The look is a const copy, so a
// changed look needs a new row; LookPanel makes one when its list differs.
LookEntry::LookEntry(Control& c, Look item, QWidget* parent) : ObservingView(parent), c_(c), item_(std::move(item))
{
    setObjectName(QStringLiteral("LookEntry"));
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(8, 8, 8, 8);
    frame->setSpacing(0);
    observe(&c_);
    // Makes the first content: `built_` is still false, so build() runs even when the derived
    // state equals the initial Normal.
    reread();
}

QString LookEntry::summary(const Control& c, const Look& look)
{
    return summary(c, look, c.availableTokens());
}

QString LookEntry::summary(const Control& c, const Look& look, const std::set<QString>& connectedTokens)
{
    // Guards the dereference of `parts` at the end. buildNormal() makes no summary label for such
    // a look either.
    if (!look.parts) return QString();
    const std::vector<ProfilePart> connected = look.connected(connectedTokens);
    if (connected.empty()) return QStringLiteral("연결된 모니터 없음");
    QStringList names;
    for (const ProfilePart& part : connected) {
        // Matching by token finds the monitor as it is listed now, so its current name is used. A
        // connected token that `screens` does not list falls back to the name stored in the part.
        const auto monitor = std::find_if(c.screens->begin(), c.screens->end(),
                                          [&part](const Monitor& m) { return sameText(m.token, part.token); });
        names << (monitor != c.screens->end() ? monitor->name : part.name);
    }
    // Two connected parts of three stored give "2/3대 연결 · " and then the two names.
    return QString::number(connected.size()) + u'/' + QString::number(look.parts->size())
        + QStringLiteral("대 연결 · ") + names.join(QStringLiteral(", "));
}

LookEntry::State LookEntry::currentState() const
{
    // An empty optional equals no id, so a row that neither field names is Normal. If both name
    // this look, overwriting wins because it is asked first.
    if (c_.replacing.get() == item_.id) return State::Overwrite;
    if (c_.deleting.get() == item_.id) return State::Delete;
    return State::Normal;
}

void LookEntry::reread()
{
    const State wanted = currentState();
    if (!built_ || wanted != state_) build(wanted);
    // The confirmations show just the const look, so nothing in them needs refreshing. `mark_` is
    // null in those states, and this return keeps it from being used below.
    if (state_ != State::Normal) return;

    if (summary_) {
        // Worked out again only when the connected monitors or the monitors' list changed:
        // every step of a slider lands here, for every row of the list.
        std::set<QString> tokens = c_.availableTokens();
        // The text depends on two inputs, and a change in either makes it stale: the generation
        // tells of a write to the monitor list, the set of a token that came or went.
        if (!summaryShown_ || summaryShown_->screens != c_.screens.generation() || summaryShown_->tokens != tokens) {
            QString text = summary(c_, item_, tokens);
            summaryShown_ = Summary{std::move(tokens), c_.screens.generation(), std::move(text)};
        }
        // Passed on even when the stored text was still good: after a cancelled confirmation the
        // label is new and empty, while `summaryShown_` has survived clear().
        const QString& text = summaryShown_->text;
        // At most two lines, cut at the label's own width (again whenever it changes).
        summary_->setFullText(text);
        // Every tooltip set is announced to the label, changed or not.
        if (summary_->toolTip() != text) summary_->setToolTip(text);
    }
    // Every row of the list asks at every change: the look is looked for only by the row
    // that the active mark names.
    const Look* active = c_.activeLookID() == item_.id ? c_.activeLook() : nullptr;
    // Tests the look itself once more, so a null pointer or a look with another id hides the mark.
    const bool shown = active && active->id == item_.id;
    mark_->setVisible(shown);
    if (shown) {
        const QString text = c_.activeText();
        // Changed since it was applied, or bypassed: the dotted mark. The look's own name
        // may end in the modified suffix, so the state is asked directly.
        const Monitor* monitor = nullptr;
        for (const Monitor& m : *c_.screens)
            if (m.id == c_.selected) monitor = &m;
        // The order matters: the null test comes before the monitor is dereferenced. A selected id
        // that matches no monitor counts as modified and gives the dotted mark.
        const bool modified = c_.bypass || !monitor || !c_.matches(*active, *monitor);
        mark_->setShape(modified ? GlyphShape::DottedCircle : GlyphShape::CheckCircle);
        if (mark_->toolTip() != text) mark_->setToolTip(text);
    }
}

void LookEntry::clear()
{
    // Deletion is deferred because a button inside the content may be the one whose click led
    // here. Until the event loop deletes it, the old content is out of the layout and hidden, so
    // it takes no room beside the new one.
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = nullptr;
    // These widgets die with the content that owns them; a pointer left set would dangle and still
    // be handed out by the accessors.
    look_ = nullptr;
    name_ = nullptr;
    summary_ = nullptr;
    mark_ = nullptr;
    overwrite_ = rename_ = trash_ = cancel_ = confirm_ = nullptr;
    confirmTitle_ = confirmNote_ = nullptr;
}

void LookEntry::build(State state)
{
    clear();
    state_ = state;
    built_ = true;
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    switch (state) {
    case State::Normal: buildNormal(); break;
    case State::Overwrite: buildOverwrite(); break;
    case State::Delete: buildDelete(); break;
    }
}

// Needs `content_` to be set, since it becomes the button's parent. The glyph is placed by hand
// over the whole button and lets the mouse through, so clicks on it reach the button.
QPushButton* LookEntry::actionButton(GlyphShape shape, const QString& tip, const QString& label)
{
    auto* button = new LookStyle::PlainButton(content_);
    button->setFixedSize(24, 26);
    button->setToolTip(tip);
    button->setAccessibleName(label);
    auto* icon = LookStyle::glyph(shape, 11, 1.3, LookStyle::secondary(), button);
    icon->setGeometry(0, 0, 24, 26);
    return button;
}

void LookEntry::buildNormal()
{
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);

    look_ = new LookStyle::PlainButton(content_);
    look_->setObjectName(QStringLiteral("LookButton"));
    look_->setToolTip(item_.name);
    look_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* label = new QVBoxLayout(look_);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(3);
    name_ = new LookStyle::ElidedLabel(Qt::ElideRight, look_);
    name_->setFont(LookStyle::font(font(), 13));
    name_->setFullText(item_.name);
    name_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(name_);
    if (item_.parts) {
        summary_ = new LookStyle::LinesLabel(2, Qt::ElideRight, look_);
        summary_->setObjectName(QStringLiteral("LookSummary"));
        summary_->setFont(LookStyle::caption(font()));
        LookStyle::paintText(summary_, LookStyle::secondary());
        summary_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->addWidget(summary_);
    }
    // The look button is as tall as its label.
    look_->setMinimumHeight(label->sizeHint().height());
    connect(look_, &QPushButton::clicked, this, [this]() {
        // The call works on a copy of its own, whatever becomes of the row when the controller
        // changes.
        const Look look = item_;
        c_.load(look);
    });
    row->addWidget(look_, 1);

    // Shape and visibility are provisional: reread() carries on after the build and sets both,
    // along with the tooltip.
    mark_ = LookStyle::glyph(GlyphShape::CheckCircle, 13, 1.4, brand(), content_);
    mark_->setObjectName(QStringLiteral("ActiveMark"));
    mark_->setFixedSize(16, 16);
    // The tooltip needs the mouse; the glyph is passive by default.
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    row->addWidget(mark_);

    auto* actions = new QHBoxLayout();
    actions->setSpacing(3);
    overwrite_ = actionButton(GlyphShape::Refresh, QStringLiteral("현재 값으로 덮어쓰기"), QStringLiteral("덮어쓰기"));
    rename_ = actionButton(GlyphShape::Pencil, QStringLiteral("이름 변경"), QStringLiteral("이름 변경"));
    trash_ = actionButton(GlyphShape::Trash, QStringLiteral("삭제"), QStringLiteral("삭제"));
    connect(overwrite_, &QPushButton::clicked, this, [this]() {
        // Opening this confirmation closes a pending deletion, on whichever row it is shown.
        c_.deleting = std::nullopt;
        c_.replacing = item_.id;
    });
    connect(rename_, &QPushButton::clicked, this, [this]() { c_.beginEdit(item_); });
    connect(trash_, &QPushButton::clicked, this, [this]() { c_.deleting = item_.id; });
    for (QPushButton* b : {overwrite_, rename_, trash_}) actions->addWidget(b);
    row->addLayout(actions);
}

void LookEntry::buildOverwrite()
{
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new LookStyle::ElidedLabel(Qt::ElideRight, content_);
    title->setFont(LookStyle::font(font(), 13, QFont::Bold));
    title->setFullText(QStringLiteral("‘") + item_.name + QStringLiteral("’ 덮어쓰기"));
    confirmTitle_ = title;
    column->addWidget(title);
    // With parts, the note says that only connected targets are updated and the other values kept;
    // without, that the selected screen's current values are saved.
    confirmNote_ = new QLabel(item_.parts ? QStringLiteral("연결된 대상만 갱신하고 나머지 값은 유지합니다.")
                                          : QStringLiteral("선택한 화면의 현재 값을 저장합니다."),
                              content_);
    confirmNote_->setFont(LookStyle::caption(font()));
    confirmNote_->setWordWrap(true);
    column->addWidget(confirmNote_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("취소"), content_);
    confirm_ = new QPushButton(QStringLiteral("덮어쓰기"), content_);
    // The row does not switch back by itself: with `replacing` empty, the next reread derives
    // Normal and rebuilds.
    connect(cancel_, &QPushButton::clicked, this, [this]() { c_.replacing = std::nullopt; });
    connect(confirm_, &QPushButton::clicked, this, [this]() {
        const Look look = item_;
        c_.overwrite(look);
    });
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
}

// This confirmation has no note, so confirmNote() stays null as clear() left it.
void LookEntry::buildDelete()
{
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(7);
    auto* name = new LookStyle::ElidedLabel(Qt::ElideRight, content_);
    name->setFont(LookStyle::font(font(), 13));
    name->setFullText(item_.name);
    confirmTitle_ = name;
    row->addWidget(name, 1);
    cancel_ = new QPushButton(QStringLiteral("취소"), content_);
    confirm_ = new QPushButton(QStringLiteral("삭제"), content_);
    // The destructive role.
    LookStyle::paintText(confirm_, QColor(255, 69, 58));
    connect(cancel_, &QPushButton::clicked, this, [this]() { c_.deleting = std::nullopt; });
    connect(confirm_, &QPushButton::clicked, this, [this]() {
        // If the call changes the list, LookPanel::fill() merely schedules this row's deletion, so
        // the handler still returns into a live object.
        const Look look = item_;
        c_.deleteLook(look);
    });
    row->addWidget(cancel_);
    row->addWidget(confirm_);
}

void LookEntry::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.06f));
}
