/*
 * Builds the row of three mode buttons and keeps their texts and popovers in step with the
 * `Control` it observes. A button click flips a flag through `setOpen`, and `sync` then creates,
 * fills, shows or hides the matching popover. The two list popovers get new content at each
 * opening, while the HiDPI content is built once and updated in place. A pick travels from the
 * list through `pick` to `Control::change`, and `reread` brings observed changes back to the
 * buttons and any open list.
 */
#include "ModeRow.h"

#include "core/Control.h"
#include "core/DisplayModeText.h"
#include "panel/ModeChoice.h"
#include "panel/ModeList.h"
#include "panel/ModePopover.h"
#include "panel/ModeSwitch.h"
#include "placement/ScaleOption.h"
#include "panel/PixelFont.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <set>

namespace {

const QString sizeName = QStringLiteral("해상도");
const QString rateName = QStringLiteral("주사율");
constexpr int groupWidth = 155; // two groups and the gap fill the 318 of the column
constexpr int narrowWidth = 74;

// Anything but `Size` maps to the refresh rate, so callers must keep `Scale` out; `sync` and
// `reread` do so before they reach the list functions.
ModeList::Kind kindOf(ModeRow::Popover which)
{
    return which == ModeRow::Popover::Size ? ModeList::Kind::Resolution : ModeList::Kind::RefreshRate;
}

} // namespace

ModeRow::ModeRow(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("ModeRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);

    auto* sizeGroup = new QWidget(this);
    sizeGroup->setFixedWidth(groupWidth);
    auto* sizeStack = new QHBoxLayout(sizeGroup);
    sizeStack->setContentsMargins(0, 0, 0, 0);
    sizeStack->setSpacing(5);
    auto* title = new QLabel(sizeName, sizeGroup);
    title->setFont(sized(title->font(), 12, QFont::DemiBold));
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // never cut or wrapped
    sizeStack->addWidget(title);
    sizeStack->addWidget(modeButton(true), 1);

    auto* rateGroup = new QWidget(this);
    // One less than the first group: 155 + 9 + 154 gives the 318, and the two buttons with their
    // spacing fill it exactly, 74 + 6 + 74 = 154.
    rateGroup->setFixedWidth(groupWidth - 1);
    auto* rateStack = new QHBoxLayout(rateGroup);
    rateStack->setContentsMargins(0, 0, 0, 0);
    rateStack->setSpacing(6);
    QWidget* rate = modeButton(false);
    rate->setFixedWidth(narrowWidth);
    rateStack->addWidget(rate);
    scaleButton_ = new ModeChoice(QStringLiteral("HiDPI"), false, rateGroup);
    scaleButton_->setObjectName(QStringLiteral("HiDPIButton"));
    scaleButton_->setAccessibleName(QStringLiteral("HiDPI"));
    scaleButton_->setFixedWidth(narrowWidth);
    connect(scaleButton_, &QAbstractButton::clicked, this, [this]() { setOpen(Popover::Scale, !scaleOpen_); });
    rateStack->addWidget(scaleButton_);
    rateStack->addStretch(1);

    row->addWidget(sizeGroup);
    row->addWidget(rateGroup);
    row->addStretch(1);

    // The row shows the current mode, the modes and the HiDPI settings only: a slider step
    // or a new status text does not re-read it.
    observe(&c_, c_.current, c_.modes, c_.hidpi, c_.virtual_);
    reread();
}

// Also stores the button in `sizeButton_` or `rateButton_`, which `sync` needs as popover anchor
// and `reread` needs for its texts, so both calls must come before the first `reread`.
QWidget* ModeRow::modeButton(bool resolution)
{
    auto* button = new ModeChoice(QString(), false, this);
    button->setObjectName(resolution ? QStringLiteral("ResolutionButton") : QStringLiteral("RefreshRateButton"));
    button->setAccessibleName(resolution ? sizeName : rateName);
    const Popover which = resolution ? Popover::Size : Popover::Rate;
    connect(button, &QAbstractButton::clicked, this, [this, which]() { setOpen(which, !isOpen(which)); });
    (resolution ? sizeButton_ : rateButton_) = button;
    return button;
}

std::vector<DisplayMode> ModeRow::sizes() const
{
    std::vector<DisplayMode> kept;
    std::set<QString> labels;
    for (const DisplayMode& mode : c_.modes.get()) {
        // Skipped before its label is recorded, so a mode that is not HiDPI cannot take the label
        // from a later HiDPI mode that shares it.
        if (c_.hidpi && !retina(mode)) continue;
        if (labels.insert(sizeLabel(mode)).second) kept.push_back(mode);
    }
    return kept;
}

// Follows the current mode, not the HiDPI-only switch: the rates of the running size stay listed
// even when `sizes` leaves that size out.
std::vector<DisplayMode> ModeRow::rates() const
{
    std::vector<DisplayMode> kept;
    if (!c_.current->has_value()) return kept;
    const QString label = sizeLabel(**c_.current);
    for (const DisplayMode& mode : c_.modes.get())
        if (sizeLabel(mode) == label) kept.push_back(mode);
    return kept;
}

bool& ModeRow::flag(Popover which)
{
    switch (which) {
    case Popover::Size: return sizeOpen_;
    case Popover::Rate: return rateOpen_;
    case Popover::Scale: break;
    }
    // `Scale` leaves the switch by `break` and lands here, so the function returns a reference on
    // every path.
    return scaleOpen_;
}

// Returns a reference to the member pointer, so that `sync` can store a newly created popover
// through it.
ModePopover*& ModeRow::popover(Popover which)
{
    switch (which) {
    case Popover::Size: return sizePopover_;
    case Popover::Rate: return ratePopover_;
    case Popover::Scale: break;
    }
    return scalePopover_;
}

bool ModeRow::isOpen(Popover which) const { return const_cast<ModeRow*>(this)->flag(which); }

void ModeRow::setOpen(Popover which, bool open)
{
    // The flag goes first because `sync` takes the wanted state from it.
    flag(which) = open;
    sync(which);
}

ModeList* ModeRow::list(Popover which) const
{
    if (which == Popover::Scale || !isOpen(which)) return nullptr;
    ModePopover* shown = const_cast<ModeRow*>(this)->popover(which);
    return shown ? qobject_cast<ModeList*>(shown->content()) : nullptr;
}

// Shows or hides a popover to match its flag; a popover that closes by itself (a click
// outside it) clears its flag.
void ModeRow::sync(Popover which)
{
    ModePopover*& shown = popover(which);
    if (!flag(which)) {
        // Hiding emits `closed`, whose handler sets the already false flag to false again; it does
        // not call `sync`, so this cannot loop.
        if (shown && shown->isVisible()) shown->hide();
        return;
    }
    if (!shown) {
        ModeChoice* anchor = which == Popover::Size ? sizeButton_ : which == Popover::Rate ? rateButton_ : scaleButton_;
        shown = new ModePopover(anchor);
        connect(shown, &ModePopover::closed, this, [this, which]() { flag(which) = false; });
        // `shown` refers to `scalePopover_`, which is set by now; `buildScaleContent` hands its
        // content to that member and would meet a null pointer any earlier.
        if (which == Popover::Scale) buildScaleContent();
    }
    if (shown->isVisible()) return;
    if (which != Popover::Scale) fillList(which);
    else reread();
    shown->popUp();
}

// Joins what the list depends on into one string for comparison: with a virtual display, current
// text T and modes keyed a and b it is "virtual|T|a|b", without the virtual display "|T|a|b". A
// change in the modes, their order or the current text therefore gives another string.
QString ModeRow::listSignature(Popover which) const
{
    QString signature = c_.virtual_->has_value() ? QStringLiteral("virtual|") : QStringLiteral("|");
    const ModeList::Kind kind = kindOf(which);
    if (c_.current->has_value()) signature += ModeList::text(kind, **c_.current);
    for (const DisplayMode& mode : which == Popover::Size ? sizes() : rates()) signature += QLatin1Char('|') + key(mode);
    return signature;
}

// The list content is built afresh each time it opens and whenever what it lists changes
// while it is open (the HiDPI-only switch, a refresh).
void ModeRow::fillList(Popover which)
{
    const ModeList::Kind kind = kindOf(which);
    std::optional<QString> currentText;
    if (c_.current->has_value()) currentText = ModeList::text(kind, **c_.current);
    auto* content = new ModeList(kind, which == Popover::Size ? sizes() : rates(), currentText,
                                 c_.virtual_->has_value());
    connect(content, &ModeList::picked, this, [this, which, content, currentText](int index) {
        pick(which, content->entries()[std::size_t(index)], currentText);
    });
    popover(which)->setContent(content);
    (which == Popover::Size ? sizeShown_ : rateShown_) = listSignature(which);
}

void ModeRow::pick(Popover which, const DisplayMode& picked, const std::optional<QString>& currentText)
{
    const DisplayMode entry = picked; // the list that holds it may be rebuilt below
    // Closed before the mode changes, so a `reread` caused by the change skips this list instead
    // of rebuilding it.
    setOpen(which, false);
    // Picking the entry that was current when the list was built only closes the popover.
    if (currentText && ModeList::text(kindOf(which), entry) == *currentText) return;

    DisplayMode target = entry;
    if (which == Popover::Size && c_.current->has_value()) {
        // The picked size at the rate running now, when that size offers it.
        const QString rate = hz(**c_.current);
        // Searches the full mode list, since `sizes` keeps a single mode per label. If the picked
        // entry runs at 120 Hz and the display now runs at 60 Hz, the mode with the same label and
        // 60 Hz is taken; if there is none, the entry itself stays the target.
        for (const DisplayMode& mode : c_.modes.get()) {
            if (sizeLabel(mode) == sizeLabel(entry) && hz(mode) == rate) {
                target = mode;
                break;
            }
        }
    }
    c_.change(target);
}

// Runs once, when the HiDPI popover is first created; later openings reuse this content.
void ModeRow::buildScaleContent()
{
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("HiDPIContent"));
    content->setFixedWidth(245);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(10);
    hidpiSwitch_ = new ModeSwitch(QStringLiteral("HiDPI 해상도만 표시"), content);
    connect(hidpiSwitch_, &QAbstractButton::toggled, this, [this](bool on) { c_.hidpi = on; });
    stack->addWidget(hidpiSwitch_);
    rendering_ = new QLabel(content);
    rendering_->setObjectName(QStringLiteral("Rendering"));
    rendering_->setFont(sized(rendering_->font(), 10));
    stack->addWidget(rendering_);
    stack->addWidget(new ScaleOption(c_, content));
    scalePopover_->setContent(content);
}

void ModeRow::reread()
{
    const std::optional<DisplayMode>& current = c_.current.get();
    // The button shows the mode's width and height, the rendering label below its pixel size: a
    // mode of 1920 by 1080 drawn with 3840 by 2160 pixels reads "1920 × 1080" here and "3840 ×
    // 2160" there.
    const QString sizeText = current ? QString::number(current->width) + QStringLiteral(" × ")
                                           + QString::number(current->height)
                                     : QStringLiteral("선택");
    const QString rateText = current ? hz(*current) : rateName;
    sizeButton_->setText(sizeText);
    rateButton_->setText(rateText);
    scaleButton_->setActive(current && retina(*current));

    // `Scale` is left out because its content is updated in place further down, not rebuilt.
    for (Popover which : {Popover::Size, Popover::Rate}) {
        if (!isOpen(which) || !popover(which)) continue;
        if (listSignature(which) != (which == Popover::Size ? sizeShown_ : rateShown_)) {
            fillList(which);
            // The new list may have another height, so the popover is sized and placed again.
            popover(which)->popUp();
        }
    }
    // The switch and the rendering label are created together, so this check covers both.
    if (hidpiSwitch_) {
        // Without the blocker `setChecked` would emit `toggled`, and its handler would write
        // `c_.hidpi` from inside the reading of it.
        const QSignalBlocker quiet(hidpiSwitch_);
        hidpiSwitch_->setChecked(c_.hidpi);
        rendering_->setVisible(current.has_value());
        if (current)
            rendering_->setText(QStringLiteral("렌더링  %1 × %2").arg(current->pixelWidth).arg(current->pixelHeight));
    }
}
