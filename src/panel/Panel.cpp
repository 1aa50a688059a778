#include "Panel.h"

#include "core/Control.h"
#include "core/MenuMark.h"
#include "looks/ActiveLabel.h"
#include "looks/LookEditor.h"
#include "looks/LookPanel.h"
#include "looks/LookStyle.h"
#include "panel/AdjustmentRow.h"
#include "panel/Brand.h"
#include "panel/ChartCard.h"
#include "split/ZoneMenu.h"
#include "split/Zones.h"
#include "panel/DimBackdrop.h"
#include "panel/FooterAction.h"
#include "panel/Glyph.h"
#include "panel/ModeRow.h"
#include "panel/MonitorRack.h"
#include "panel/OptionsButton.h"
#include "panel/ResetPrompt.h"
#include "panel/StatusLine.h"
#include "placement/ArrangeView.h"
#include "placement/Layout.h"
#include "saturation/SatView.h"
#include "saturation/Saturation.h"
#include "saturation/SideControls.h"
#include "panel/PixelFont.h"
#include "panel/Theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QColor secondaryText()
{
    return QColor::fromRgbF(1, 1, 1, 0.6f);
}

using LookStyle::divider;

constexpr int pushButtonHeight = 20;

// The product icon: the bundled "Ondalis" image, else the status-item mark filled with
// the accent colour.
QPixmap productIcon(int points, qreal scale)
{
    const QSize pixels(qRound(points * scale), qRound(points * scale));
    registerBundledImages();
    QImageReader reader(QStringLiteral(":/Ondalis.png"));
    QImage image = reader.read();
    if (!image.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(
            image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    QPixmap mark = menuMark().pixmap(pixels);
    if (mark.isNull()) return mark;
    mark = mark.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&mark);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mark.rect(), brand());
    painter.end();
    mark.setDevicePixelRatio(scale);
    return mark;
}

// The product icon at the pixel ratio of the screen the panel is on: made again when the
// window moves to a screen of another ratio, and when it is first shown, since a window
// not yet shown takes the ratio of the primary screen.
class ProductIcon : public QLabel {
public:
    explicit ProductIcon(QWidget* parent) : QLabel(parent)
    {
        setFixedSize(28, 28);
        setAlignment(Qt::AlignCenter);
        follow();
    }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ScreenChangeInternal || e->type() == QEvent::Show) follow();
        return QLabel::event(e);
    }

private:
    void follow()
    {
        const qreal ratio = devicePixelRatioF();
        if (ratio == madeAt_) return;
        madeAt_ = ratio;
        setPixmap(productIcon(28, ratio));
    }
    qreal madeAt_ = 0;
};

// A button drawn as nothing but its content, the whole rectangle clickable.
QPushButton* plainButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    button->setCursor(Qt::ArrowCursor);
    return button;
}

// The black laid over the page while a countdown holds it inert.
constexpr float countdownDim = 0.55f;

// `palette` drawing a disabled widget as it draws an enabled one.
QPalette withActiveColoursWhenDisabled(QPalette palette)
{
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    return palette;
}

} // namespace

Panel::Panel(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("Panel"));
    setPalette(darkPalette(palette()));
    setFixedWidth(356);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    page_ = new QWidget(this);
    page_->setObjectName(QStringLiteral("PanelPage"));
    outer->addWidget(page_);

    pageLayout_ = new QVBoxLayout(page_);
    pageLayout_->setContentsMargins(16, 16, 16, 16);
    pageLayout_->setSpacing(8);
    pageLayout_->addWidget(buildHeader());

    noScreens_ = new QWidget(page_);
    auto* empty = new QVBoxLayout(noScreens_);
    empty->setContentsMargins(0, 0, 0, 0);
    auto* message = new QLabel(QStringLiteral("연결된 화면이 없습니다."), noScreens_);
    message->setObjectName(QStringLiteral("NoScreens"));
    message->setAlignment(Qt::AlignCenter);
    QPalette grey = message->palette();
    grey.setColor(QPalette::WindowText, secondaryText());
    message->setPalette(grey);
    empty->addStretch(1);
    empty->addWidget(message);
    empty->addStretch(1);
    pageLayout_->addWidget(noScreens_, 1);

    adjusting_ = buildAdjusting();
    pageLayout_->addWidget(adjusting_, 1);

    // The saturation objects come and go with the screens, in the same turn.
    observe(&c_, c_.pendingLook, c_.resetTarget, c_.seconds, c_.arranging, c_.screens, c_.selected, c_.status,
            c_.showLooks, c_.savedLook, c_.bypass, c_.expandedRGB);
    reread();
}

QWidget* Panel::buildHeader()
{
    auto* header = new QWidget(page_);
    header->setObjectName(QStringLiteral("PanelHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    row->addWidget(new ProductIcon(header));

    auto* title = new QLabel(QStringLiteral("Ondalis"), header);
    title->setFont(sized(title->font(), 15, QFont::Bold));
    title->setAccessibleName(QStringLiteral("Ondalis"));
    row->addWidget(title);
    row->addStretch(1);

    row->addWidget(new OptionsButton(c_, header));

    quit_ = plainButton(header);
    quit_->setFixedSize(24, 24);
    quit_->setAccessibleName(QStringLiteral("Ondalis 완전 종료"));
    quit_->setToolTip(QStringLiteral("Ondalis 완전 종료 (Ctrl+Q)"));
    auto* power = new GlyphLabel(GlyphShape::Power, 13, 1.6, quit_);
    power->setSecondary(true);
    power->setPalette(darkPalette(power->palette()));
    power->setGeometry(0, 0, 24, 24);
    // The same quit path as the quit shortcut.
    connect(quit_, &QPushButton::clicked, qApp, &QCoreApplication::quit);
    row->addWidget(quit_);
    return header;
}

QWidget* Panel::buildAdjusting()
{
    auto* box = new QWidget(page_);
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The column scrolls, without a visible indicator, only when it is taller than the room.
    scroll_ = new QScrollArea(box);
    scroll_->setObjectName(QStringLiteral("AdjustmentScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFixedWidth(324);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(buildColumn());
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->widget()->setAutoFillBackground(false);
    stack->addWidget(scroll_, 1);
    // While the looks list replaces the column it takes the room at index 1.
    adjustingStack_ = stack;

    // The status line sits 2 below the block, the footer 8 below the line's divider.
    stack->addSpacing(2);
    status_ = new StatusLine(box);
    status_->setObjectName(QStringLiteral("StatusLine"));
    connect(status_, &StatusLine::onScreenChanged, this, [c = QPointer<Control>(&c_)](bool shown) {
        if (c) c->statusOnScreen(shown); // also while the window goes, which may outlive the controller
    });
    stack->addWidget(status_);
    stack->addSpacing(8);
    stack->addWidget(buildFooter());
    return box;
}

QWidget* Panel::buildColumn()
{
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("AdjustmentColumn"));
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(3, 2, 3, 2);
    rows->setSpacing(5);

    rows->addWidget(new MonitorRack(c_, column));
    activeLabel_ = new ActiveLabel(c_, column);
    rows->addWidget(activeLabel_);
    rows->addWidget(divider(column));
    rows->addWidget(new ModeRow(c_, column));

    auto* cards = new QHBoxLayout();
    cards->setContentsMargins(0, 4, 0, 4);
    cards->setSpacing(9);
    auto* chart = new ChartCard(c_, column);
    chart->setFixedWidth(155);
    cards->addWidget(chart);
    auto* split = new ZoneMenu(c_, Zones::shared(), column);
    split->setFixedWidth(154);
    cards->addWidget(split);
    cards->addStretch(1);
    rows->addLayout(cards);
    rows->addWidget(divider(column));

    auto* section = new QHBoxLayout();
    auto* heading = new QLabel(QStringLiteral("이미지 조정"), column);
    heading->setFont(sized(heading->font(), 15, QFont::Bold));
    heading->setFixedHeight(headingHeightOf(heading->font()));
    section->addWidget(heading);
    section->addStretch(1);
    bypass_ = new QPushButton(column);
    bypass_->setObjectName(QStringLiteral("BypassButton"));
    // Buttons may carry a palette of their own class from the platform theme.
    bypass_->setPalette(darkPalette(bypass_->palette()));
    // A standard push button at the regular size; the style's own margins would make it 27.
    bypass_->setFixedHeight(pushButtonHeight);
    connect(bypass_, &QPushButton::clicked, this, &Panel::toggleBypass);
    section->addWidget(bypass_);
    rows->addLayout(section);

    const auto addRow = [this, column, rows](int index) {
        rows->addWidget(new AdjustmentRow(c_, index, column));
    };
    addRow(0);
    rows->addWidget(divider(column));
    addRow(6);
    addRow(13);
    rows->addWidget(divider(column));
    addRow(1);
    // The selected display's saturation control goes here; an empty slot takes no room.
    saturationSlot_ = new QVBoxLayout();
    saturationSlot_->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(saturationSlot_);
    for (int index : {2, 3, 4, 5})
        addRow(index);
    rows->addWidget(divider(column));

    rgb_ = plainButton(column);
    rgb_->setObjectName(QStringLiteral("RGBButton"));
    rgb_->setFixedHeight(20);
    rgb_->setAccessibleName(QStringLiteral("RGB 채널"));
    auto* label = new QHBoxLayout(rgb_);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(5);
    rgbChevron_ = new GlyphLabel(GlyphShape::ChevronDown, 9, 1.8, rgb_);
    rgbChevron_->setPalette(darkPalette(rgbChevron_->palette()));
    rgbChevron_->setFixedWidth(12);
    label->addWidget(rgbChevron_);
    auto* rgbText = new QLabel(QStringLiteral("RGB 채널"), rgb_);
    rgbText->setFont(sized(rgbText->font(), 13, QFont::DemiBold));
    rgbText->setAttribute(Qt::WA_TransparentForMouseEvents);
    rgbText->setStyleSheet(QStringLiteral("color: white;"));
    label->addWidget(rgbText);
    label->addStretch(1);
    connect(rgb_, &QPushButton::clicked, this, &Panel::toggleRGB);
    rows->addWidget(rgb_);

    rgbSection_ = buildRGBSection(column);
    rows->addWidget(rgbSection_);
    rows->addStretch(1);
    return column;
}

QWidget* Panel::buildRGBSection(QWidget* parent)
{
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("RGBSection"));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 6, 0, 0);
    rows->setSpacing(5);
    const std::vector<std::vector<int>> groups{{14, 15, 16}, {7, 8, 9}, {10, 11, 12}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) rows->addWidget(divider(section));
        for (int index : groups[g])
            rows->addWidget(new AdjustmentRow(c_, index, section));
    }
    return section;
}

QWidget* Panel::buildFooter()
{
    auto* footer = new QWidget(page_);
    footer->setObjectName(QStringLiteral("PanelFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);

    resetAll_ = new QPushButton(QStringLiteral("전체 초기화"), footer);
    resetAll_->setToolTip(QStringLiteral("선택한 모니터의 모든 이미지 조정값 초기화"));
    FooterAction::apply(resetAll_);
    connect(resetAll_, &QPushButton::clicked, this, &Panel::askReset);
    row->addWidget(resetAll_, 1);

    // Holds the first place while the looks list is shown: invisible, inert, 34 high.
    resetFiller_ = new QWidget(footer);
    resetFiller_->setFixedHeight(34);
    resetFiller_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    resetFiller_->setAttribute(Qt::WA_TransparentForMouseEvents);
    resetFiller_->setAccessibleName(QString());
    row->addWidget(resetFiller_, 1);

    save_ = new QPushButton(QStringLiteral("프리셋 저장"), footer);
    connect(save_, &QPushButton::clicked, this, [this] { c_.save(); });
    row->addWidget(save_, 1);

    looks_ = new QPushButton(footer);
    connect(looks_, &QPushButton::clicked, this, &Panel::toggleLooks);
    row->addWidget(looks_, 1);
    return footer;
}

void Panel::reread()
{
    const bool dimmed = c_.pendingLook->has_value() || c_.resetTarget->has_value();
    const bool counting = c_.seconds > 0;
    const bool blocked = counting || dimmed;
    page_->setEnabled(!blocked);
    // The inert page keeps its own colours and is darkened all alike: under a dialog by the
    // dim layer, during a countdown by a fade of its own. Left to their disabled colours,
    // the texts drawn from the theme would grey out (twice under the layer) while the
    // controls with colours of their own (sliders, icons, buttons) stayed bright.
    keepColoursUnderDim(blocked);
    fadeWhileCounting(counting);
    rereadContent();
    rereadEditor();
    rereadPrompt();
}

void Panel::fadeWhileCounting(bool counting)
{
    if (counting == bool(fade_)) return;
    if (!counting) {
        delete fade_;
        fade_ = nullptr;
        return;
    }
    fade_ = new DimBackdrop<QWidget>(countdownDim, this);
    fade_->setAttribute(Qt::WA_TransparentForMouseEvents); // the disabled page takes no clicks anyway
    fade_->setGeometry(rect());
    fade_->show();
    fade_->raise();
    // Under the editor card and the prompt, which stay usable.
    if (editor_) editor_->raise();
    if (prompt_) prompt_->raise();
}

void Panel::keepColoursUnderDim(bool dimmed)
{
    if (dimmed) {
        page_->setPalette(withActiveColoursWhenDisabled(palette()));
        // The parts that carry a palette of their own get the same; what they had is kept.
        for (QWidget* w : page_->findChildren<QWidget*>()) {
            if (!w->testAttribute(Qt::WA_SetPalette)) continue;
            const bool kept = std::any_of(ownPalettes_.begin(), ownPalettes_.end(),
                                          [w](const auto& entry) { return entry.first == w; });
            if (!kept) ownPalettes_.emplace_back(w, w->palette());
            w->setPalette(withActiveColoursWhenDisabled(w->palette()));
        }
        return;
    }
    if (page_->testAttribute(Qt::WA_SetPalette)) page_->setPalette(QPalette());
    // Only the disabled colours go back: a part may have changed its others meanwhile.
    for (const auto& [w, before] : ownPalettes_) {
        if (!w) continue;
        QPalette now = w->palette();
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto r = QPalette::ColorRole(role);
            now.setColor(QPalette::Disabled, r, before.color(QPalette::Disabled, r));
        }
        w->setPalette(now);
    }
    ownPalettes_.clear();
}

void Panel::rereadEditor()
{
    const std::optional<Look>& pending = c_.pendingLook;
    // A new pending look (another id, or a rename after a new look) gets a new editor.
    const bool stale = editor_
        && (!pending || editor_->item().id != pending->id || editor_->item().name != pending->name);
    if (stale) {
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
    if (pending && !editor_) {
        editor_ = new LookEditor(c_, *pending, this);
        editor_->setGeometry(rect());
        editor_->show();
        editor_->raise();
        // The editor is the lowest overlay: a prompt already open stays on top.
        if (prompt_) prompt_->raise();
    }
}

void Panel::rereadContent()
{
    if (c_.arranging)
        content_ = Content::Arranging;
    else if (c_.screens->empty())
        content_ = Content::NoScreens;
    else
        content_ = Content::Adjusting;

    if (content_ == Content::Arranging && !arrange_) {
        arrange_ = new ArrangeView(c_, nullptr, page_);
        arrange_->setObjectName(QStringLiteral("ArrangeView"));
        pageLayout_->insertWidget(1, arrange_, 1);
    } else if (content_ != Content::Arranging && arrange_) {
        pageLayout_->removeWidget(arrange_);
        arrange_->hide();
        arrange_->deleteLater();
        arrange_ = nullptr;
    }
    noScreens_->setVisible(content_ == Content::NoScreens);
    adjusting_->setVisible(content_ == Content::Adjusting);
    if (content_ == Content::Adjusting) {
        rereadColumn();
        rereadFooter();
        status_->setText(c_.status);
    }
}

void Panel::rereadColumn()
{
    const bool looks = c_.showLooks;
    scroll_->setVisible(!looks);
    rereadLooks();

    bypass_->setText(c_.bypass ? QStringLiteral("보정 보기") : QStringLiteral("원본 보기"));
    const bool expanded = c_.expandedRGB;
    rgbChevron_->setShape(expanded ? GlyphShape::ChevronDown : GlyphShape::ChevronRight);
    rgb_->setAccessibleDescription(expanded ? QStringLiteral("펼침") : QStringLiteral("접힘"));
    rgbSection_->setVisible(expanded);
    rereadSaturation();
}

void Panel::rereadLooks()
{
    const bool looks = c_.showLooks;
    const std::optional<QUuid> identity = c_.savedLook;
    const bool stale = lookPanel_ && (!looks || identity != lookPanelIdentity_);
    if (stale) {
        adjustingStack_->removeWidget(lookPanel_);
        lookPanel_->hide();
        lookPanel_->deleteLater();
        lookPanel_ = nullptr;
        // The list went away, closed or renewed for a new look: an overwrite confirmation in
        // one of its rows goes with it.
        c_.replacing = std::nullopt;
    }
    if (looks && !lookPanel_) {
        lookPanel_ = new LookPanel(c_, adjusting_);
        lookPanel_->setFixedWidth(324);
        lookPanelIdentity_ = identity;
        adjustingStack_->insertWidget(1, lookPanel_, 1);
    }
}

void Panel::rereadSaturation()
{
    // A streamed object wins when both maps hold one for the display.
    Saturation* fx = nullptr;
    bool streamed = false;
    if (const auto side = c_.streamedFX.find(c_.selected); side != c_.streamedFX.end()) {
        fx = side->second.get();
        streamed = true;
    } else if (const auto native = c_.nativeFX.find(c_.selected); native != c_.nativeFX.end()) {
        fx = native->second.get();
    }
    // Rebuilt only when the object or the display changes, so a drag survives re-reads.
    if (saturationFX_.data() == fx && (fx != nullptr) == (saturation_ != nullptr) && saturationID_ == c_.selected)
        return;
    if (saturation_) {
        saturationSlot_->removeWidget(saturation_);
        saturation_->hide();
        saturation_->deleteLater();
        saturation_ = nullptr;
    }
    saturationFX_ = fx;
    saturationID_ = c_.selected;
    if (!fx) return;
    QWidget* column = saturationSlot_->parentWidget();
    if (streamed)
        saturation_ = new SideControls(*fx, c_, column);
    else
        saturation_ = new SatView(*fx, c_.selected, c_, column);
    saturationSlot_->addWidget(saturation_);
}

void Panel::rereadFooter()
{
    const bool looks = c_.showLooks;
    resetAll_->setVisible(!looks);
    resetFiller_->setVisible(looks);
    if (!save_->style() || qobject_cast<FooterAction*>(save_->style()) == nullptr
        || static_cast<FooterAction*>(save_->style())->primary() != !looks)
        FooterAction::apply(save_, !looks);
    if (qobject_cast<FooterAction*>(looks_->style()) == nullptr
        || static_cast<FooterAction*>(looks_->style())->primary() != looks)
        FooterAction::apply(looks_, looks);
    looks_->setText(looks ? QStringLiteral("‹  돌아가기") : QStringLiteral("불러오기  ⌄"));
}

void Panel::rereadPrompt()
{
    const std::optional<Monitor>& target = c_.resetTarget;
    const bool stale = prompt_
        && (!target || prompt_->target().id != target->id || prompt_->target().token != target->token
            || prompt_->target().name != target->name);
    if (stale) {
        prompt_->hide();
        prompt_->deleteLater();
        prompt_ = nullptr;
    }
    if (target && !prompt_) {
        prompt_ = new ResetPrompt(c_, *target, this);
        prompt_->setGeometry(rect());
        prompt_->show();
        prompt_->raise();
        // Keyboard focus lands on the harmless choice.
        prompt_->cancelButton()->setFocus();
    }
}

void Panel::resizeEvent(QResizeEvent* e)
{
    ObservingView::resizeEvent(e);
    if (editor_) editor_->setGeometry(rect());
    if (prompt_) prompt_->setGeometry(rect());
    if (fade_) fade_->setGeometry(rect());
}

void Panel::toggleBypass()
{
    c_.bypass = !c_.bypass;
    c_.apply();
}

void Panel::toggleRGB()
{
    // The section appears or goes at once; the property's observer stores the choice and
    // re-anchors the window to the new height.
    c_.expandedRGB = !c_.expandedRGB;
}

void Panel::askReset()
{
    const std::vector<Monitor>& screens = c_.screens;
    const DisplayID selected = c_.selected;
    const auto it = std::find_if(screens.begin(), screens.end(),
                                 [selected](const Monitor& m) { return m.id == selected; });
    // Without a selected, connected display no prompt opens.
    if (it != screens.end()) c_.resetTarget = *it;
}

void Panel::toggleLooks()
{
    c_.listOpen = false;
    c_.savedLook = std::nullopt;
    c_.deleting = std::nullopt;
    c_.showLooks = !c_.showLooks;
}
