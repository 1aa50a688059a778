/*
 * Builds the modal card and keeps it in step with the editor fields of Control. Typing, the scope
 * segments and the check boxes write into Control; reread carries the state of Control back into
 * the widgets, so the widgets hold no state of their own that matters for saving. Confirming and
 * Return both end in finishEdit, and cancelling clears the pending look. For a rename the scope
 * picker, summary, note, check boxes and hint are not built and their pointers stay null, so code
 * that touches them has to ask fresh() first.
 */
#include "LookEditor.h"

#include "core/Control.h"
#include "looks/LookStyle.h"
#include "panel/Brand.h"
#include "panel/OutlinedPlate.h"
#include "panel/PixelFont.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int cardInset = 22;
constexpr int cardMargin = 20;
constexpr int panelWidth = 356;
// The width left for text inside the card: 356 - 2 * 22 gives a card of 312, and 2 * 20 of margin
// leaves 272.
constexpr int contentWidth = panelWidth - 2 * cardInset - 2 * cardMargin;

// White at 60 percent, shared by the secondary labels and the border of the unfocused name field.
QColor secondaryColour()
{
    return QColor::fromRgbF(1, 1, 1, 0.6f);
}

QColor grey(float white)
{
    return QColor::fromRgbF(white, white, white);
}

void paintSecondary(QWidget* w)
{
    // A changed copy of the palette is set back, so the widget keeps its other colour roles.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, secondaryColour());
    w->setPalette(pal);
}

// The caption text style: a little smaller than the body text.
QFont caption(const QFont& base)
{
    return sized(base, 10);
}

// The card: grey 0.18 on a rounded rectangle of radius 16, outlined in white at 0.14.
class EditorCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintOutlinedPlate(painter, rect(), 16, grey(0.18f), QColor::fromRgbF(1, 1, 1, 0.14f));
    }
};

// The title's leading symbol: a square with a plus in front of a second square for a new
// look, a pencil for a rename.
class TitleSymbol : public QWidget {
public:
    TitleSymbol(bool fresh, QWidget* parent) : QWidget(parent), fresh_(fresh)
    {
        setFixedSize(20, 20);
        // Clicks pass through the symbol to the card below it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor white = palette().color(QPalette::WindowText);
        painter.setPen(QPen(white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        if (fresh_) {
            // The front square spans 6.5 to 17.5 across and 2.5 to 13.5 down, so its centre is
            // (12, 8), where the two strokes of the plus cross.
            painter.drawRoundedRect(QRectF(6.5, 2.5, 11, 11), 2.5, 2.5);
            // Only the part of the back square that shows is drawn, as an open line along its left
            // and bottom edges. Nothing is filled here, so a full square would shine through the
            // front one.
            QPainterPath back;
            back.moveTo(3.5, 6.5);
            back.lineTo(2.5, 6.5);
            back.lineTo(2.5, 17.5);
            back.lineTo(13.5, 17.5);
            back.lineTo(13.5, 16.5);
            painter.drawPath(back);
            painter.drawLine(QPointF(12, 5.5), QPointF(12, 10.5));
            painter.drawLine(QPointF(9.5, 8), QPointF(14.5, 8));
        } else {
            // The pencil is drawn upright around the centre of the 20 by 20 area and turned as a
            // whole. Its point at (0, 8.5) lands near (4, 16), at the lower left.
            painter.translate(10, 10);
            painter.rotate(45);
            painter.drawRoundedRect(QRectF(-2.6, -8.5, 5.2, 13), 1, 1);
            QPainterPath tip;
            // The tip starts at 4.5, where the shaft ends: -8.5 plus its height of 13.
            tip.moveTo(-2.6, 4.5);
            tip.lineTo(0, 8.5);
            tip.lineTo(2.6, 4.5);
            painter.drawPath(tip);
            painter.drawLine(QPointF(-2.6, -5.5), QPointF(2.6, -5.5));
        }
    }

private:
    bool fresh_;
};

// One button of the scope picker. It only becomes one of a set of alternatives when buildScope
// adds it to the exclusive group.
QPushButton* segment(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    // Reached by Tab but not focused by a click, so choosing a scope with the mouse leaves the
    // keyboard in the name field.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The outer corners are rounded by object name, so the names given in buildScope must match the
// selectors here; the middle segment stays square.
QString segmentStyle()
{
    return QStringLiteral(
        "QPushButton { background: rgba(255,255,255,20); color: white; border: none; padding: 4px 12px; }"
        " QPushButton:checked { background: rgba(255,255,255,64); }"
        " QPushButton:disabled { color: rgba(255,255,255,64); }"
        " QPushButton#ScopeSingle { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
        " QPushButton#ScopeWorkspace { border-top-right-radius: 6px; border-bottom-right-radius: 6px; }");
}

QString fieldStyle()
{
    // The border colour is written with its alpha, as the short form of name() would drop it and
    // give opaque white.
    return QStringLiteral("QLineEdit { background: %1; color: white; border: 1.3px solid %2; border-radius: 8px;"
                          " padding: 10px; }"
                          " QLineEdit:focus { border-color: %3; }")
        .arg(grey(0.1f).name(), secondaryColour().name(QColor::HexArgb), brand().name());
}

} // namespace

// The item is const, so fresh() gives the same answer for the whole life of the editor, and the
// choice of widgets made here stays right.
LookEditor::LookEditor(Control& c, Look item, QWidget* parent)
    : DimBackdrop(0.68f, parent), c_(c), item_(std::move(item))
{
    setObjectName(QStringLiteral("LookEditor"));
    auto* centre = new QVBoxLayout(this);
    // The side margins match the card's fixed width, which is the panel width less two insets; the
    // vertical position comes from the centring alone.
    centre->setContentsMargins(cardInset, 0, cardInset, 0);
    centre->setAlignment(Qt::AlignVCenter);

    auto* card = new EditorCard(this);
    card->setObjectName(QStringLiteral("LookEditorCard"));
    card->setFixedWidth(panelWidth - 2 * cardInset);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.4f));
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 8);
    card->setGraphicsEffect(shadow);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(cardMargin, cardMargin, cardMargin, cardMargin);
    column->setSpacing(16);

    // Group 1: title and, for a new look, the scope.
    auto* head = new QVBoxLayout();
    head->setSpacing(6);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(6);
    titleRow->addWidget(new TitleSymbol(fresh(), card));
    title_ = new QLabel(fresh() ? QStringLiteral("새 프리셋 저장") : QStringLiteral("프리셋 이름 변경"), card);
    title_->setObjectName(QStringLiteral("LookEditorTitle"));
    title_->setFont(sized(title_->font(), 17, QFont::DemiBold));
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    head->addLayout(titleRow);
    if (fresh()) head->addWidget(buildScope(card), 0, Qt::AlignLeft);
    if (fresh()) {
        summary_ = new LookStyle::LinesLabel(2, Qt::ElideMiddle, card);
        summary_->setObjectName(QStringLiteral("LookEditorSummary"));
        summary_->setFont(sized(summary_->font(), 12));
        summary_->setFixedWidth(contentWidth);
        paintSecondary(summary_);
        head->addWidget(summary_);
        // The workspace scope: what the whole desk keeps besides the colours.
        deskNote_ = new QLabel(QStringLiteral("연결된 모니터의 색상과 선택한 설정을 저장합니다."), card);
        deskNote_->setObjectName(QStringLiteral("LookEditorDeskNote"));
        deskNote_->setFont(caption(deskNote_->font()));
        deskNote_->setWordWrap(true);
        deskNote_->setFixedWidth(contentWidth);
        paintSecondary(deskNote_);
        head->addWidget(deskNote_);
        // Ties one check box to one flag of Control. The handler keeps a reference to the flag
        // itself, so Control must outlive the editor. The box takes the flag's state before the
        // signal is connected, so building it writes nothing back.
        const auto box = [this, card, head](const QString& text, Published<bool>& flag) {
            auto* check = new QCheckBox(text, card);
            check->setFocusPolicy(Qt::TabFocus);
            check->setChecked(flag);
            connect(check, &QCheckBox::toggled, this, [&flag](bool on) { flag = on; });
            head->addWidget(check);
            return check;
        };
        includeModes_ = box(QStringLiteral("해상도 및 주사율"), c_.includeModes);
        includeLayout_ = box(QStringLiteral("모니터 배치"), c_.includeLayout);
        includeSplit_ = box(QStringLiteral("화면 분할"), c_.includeSplit);
        hint_ = new QLabel(QStringLiteral("모니터를 2대 이상 연결하면 함께 저장할 수 있습니다."), card);
        hint_->setObjectName(QStringLiteral("LookEditorHint"));
        hint_->setFont(caption(hint_->font()));
        hint_->setWordWrap(true);
        paintSecondary(hint_);
        head->addWidget(hint_);
    }
    column->addLayout(head);

    // Group 2: the name.
    auto* nameGroup = new QVBoxLayout();
    nameGroup->setSpacing(7);
    auto* nameCaption = new QLabel(QStringLiteral("프리셋 이름"), card);
    nameCaption->setFont(sized(nameCaption->font(), 12, QFont::Medium));
    nameGroup->addWidget(nameCaption);
    field_ = new QLineEdit(card);
    field_->setObjectName(QStringLiteral("LookEditorName"));
    field_->setPlaceholderText(QStringLiteral("예: 영상 편집용"));
    field_->setAccessibleName(QStringLiteral("프리셋 이름"));
    field_->setFont(sized(field_->font(), 14));
    field_->setStyleSheet(fieldStyle());
    field_->setText(c_.draft);
    nameGroup->addWidget(field_);
    error_ = new QLabel(card);
    error_->setObjectName(QStringLiteral("LookEditorError"));
    error_->setFont(caption(error_->font()));
    error_->setWordWrap(true);
    QPalette orange = error_->palette();
    orange.setColor(QPalette::WindowText, QColor(255, 149, 0));
    error_->setPalette(orange);
    nameGroup->addWidget(error_);
    column->addLayout(nameGroup);

    // Group 3: the buttons at the right edge.
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("취소"), card);
    cancel_->setObjectName(QStringLiteral("LookEditorCancel"));
    cancel_->setFlat(true);
    cancel_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: white;"
                                          " padding: 4px 10px; }"));
    // The shortcut belongs to the button, so Esc works while the name field has the keyboard and
    // takes the same path as a click.
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setFocusPolicy(Qt::TabFocus);
    buttons->addWidget(cancel_, 0, Qt::AlignVCenter);
    confirm_ = new QPushButton(fresh() ? QStringLiteral("저장") : QStringLiteral("변경"), card);
    confirm_->setObjectName(QStringLiteral("LookEditorConfirm"));
    confirm_->setFixedSize(74, 32);
    confirm_->setFocusPolicy(Qt::TabFocus);
    // Keeps the button's own pixel size and changes only the weight.
    confirm_->setFont(sized(confirm_->font(), pixelSizeOf(confirm_->font()), QFont::DemiBold));
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; }"
                                           " QPushButton:pressed { background: %2; }")
                                .arg(brand().name(), brand().darker(125).name()));
    buttons->addWidget(confirm_, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    centre->addWidget(card);

    // As in a dialog, the keyboard stays in the name field: a click on the card or on one of
    // its controls ends at this layer, which hands the focus on to the field (the window
    // would take it otherwise, and the typing and Return would go nowhere).
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(field_);

    // Every edit of the name clears the error line of the last refusal.
    connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Runs for the user's edits only: setText does not emit textEdited, so reread can fill the
        // field without writing the draft back or wiping a fresh error.
        c_.draft = text;
        c_.editorError = QString();
    });
    // Return and the confirm button share one path. The text needs no handing over, since the
    // draft already follows each edit.
    connect(field_, &QLineEdit::returnPressed, this, [this] { c_.finishEdit(); });
    connect(confirm_, &QPushButton::clicked, this, [this] { c_.finishEdit(); });
    connect(cancel_, &QPushButton::clicked, this, &LookEditor::cancel);

    // The captured monitors and their names are taken before the editor opens.
    observe(&c_, c_.draft, c_.editorError, c_.workspaceSave, c_.multiSave, c_.includeModes, c_.includeLayout,
            c_.includeSplit);
    // The first fill: the summary text, the checked segment and the visibility of the lines that
    // depend on the scope are set only there.
    reread();
}

// Builds the picker and sets the three segment pointers and the group, all owned through the
// picker. No segment is checked yet; reread does that from the flags of Control.
QWidget* LookEditor::buildScope(QWidget* card)
{
    auto* picker = new QWidget(card);
    picker->setObjectName(QStringLiteral("LookEditorScope"));
    picker->setAccessibleName(QStringLiteral("저장 범위"));
    picker->setStyleSheet(segmentStyle());
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    single_ = segment(QStringLiteral("개별"), picker);
    single_->setObjectName(QStringLiteral("ScopeSingle"));
    multi_ = segment(QStringLiteral("다중"), picker);
    multi_->setObjectName(QStringLiteral("ScopeMulti"));
    workspace_ = segment(QStringLiteral("작업 환경"), picker);
    workspace_->setObjectName(QStringLiteral("ScopeWorkspace"));
    row->addWidget(single_);
    row->addWidget(multi_);
    row->addWidget(workspace_);
    scope_ = new QButtonGroup(picker);
    scope_->setExclusive(true);
    // The ids are the scope numbers choose expects, so both places have to change together.
    scope_->addButton(single_, 0);
    scope_->addButton(multi_, 1);
    scope_->addButton(workspace_, 2);
    // idClicked comes from clicks, not from setChecked, so the checks made by reread do not lead
    // back into choose.
    connect(scope_, &QButtonGroup::idClicked, this, &LookEditor::choose);
    return picker;
}

// Stores the three scopes in two flags: 0 clears both, 1 sets only multiSave, 2 sets only
// workspaceSave.
void LookEditor::choose(int scope)
{
    // Saving several monitors takes at least two captured ones. With fewer, the call returns
    // before either flag is touched, so the present scope stays.
    if (scope == 1 && c_.captured.size() < 2) return;
    c_.workspaceSave = scope == 2;
    c_.multiSave = scope == 1;
}

// Clears the pending look and nothing else: the draft, the error text and the scope flags keep
// their values.
void LookEditor::cancel()
{
    c_.pendingLook = std::nullopt;
}

// The source name for a single monitor, or the captured names in their order, so "A" and "B" read
// "A · B". The workspace scope gets the source name too, but reread hides the summary there.
QString LookEditor::summaryText() const
{
    if (!c_.multiSave) return c_.sourceName;
    QStringList names;
    for (const ProfilePart& part : c_.captured) names << part.name;
    return names.join(QStringLiteral(" · "));
}

// Brings the widgets in line with Control. It may run at any time, also in answer to a change the
// editor made itself, so it must not disturb what the user is typing.
void LookEditor::reread()
{
    // While the user types, the draft already equals the field and the text is left alone; setting
    // it again would throw the cursor to the end.
    if (field_->text() != c_.draft.get()) field_->setText(c_.draft);
    error_->setText(c_.editorError);
    error_->setVisible(!c_.editorError->isEmpty());
    // A rename has none of the widgets below, and their pointers are null.
    if (!fresh()) return;

    const bool several = c_.captured.size() >= 2;
    // The workspace flag is asked first, so it wins should both flags be set.
    const int scope = c_.workspaceSave ? 2 : c_.multiSave ? 1 : 0;
    multi_->setEnabled(several);
    // An exclusive group ignores unchecking its checked button. Going from scope 0 to 2, the false
    // for the first segment has no effect; it is released when the last one is checked.
    single_->setChecked(scope == 0);
    multi_->setChecked(scope == 1);
    workspace_->setChecked(scope == 2);
    const bool desk = scope == 2;
    summary_->setFullText(summaryText());
    summary_->setVisible(!desk);
    // With one captured monitor, scope 0 shows the summary and this hint beside a disabled middle
    // segment, while scope 2 hides both and shows the note and the check boxes.
    hint_->setVisible(!desk && !several);
    deskNote_->setVisible(desk);
    for (auto [check, flag] : {std::pair{includeModes_, &c_.includeModes}, std::pair{includeLayout_, &c_.includeLayout},
                               std::pair{includeSplit_, &c_.includeSplit}}) {
        check->setVisible(desk);
        // A real change emits toggled, whose handler writes the same value back into the flag; the
        // comparison limits that to a box that differs from its flag.
        if (check->isChecked() != flag->get()) check->setChecked(*flag);
    }
}

// Runs at each showing, so a card that was hidden and shown again also starts in the name field.
void LookEditor::showEvent(QShowEvent* e)
{
    ObservingView::showEvent(e);
    // The name field takes the keyboard at once.
    field_->setFocus(Qt::OtherFocusReason);
}
