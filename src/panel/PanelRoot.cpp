#include "PanelRoot.h"

#include "core/Control.h"
#include "panel/PreferencesView.h"
#include "panel/Panel.h"
#include "panel/PixelFont.h"
#include "panel/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QColor pageColour = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
} // namespace

PanelRoot::PanelRoot(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("PanelRoot"));
    layers_ = new QStackedLayout(this);
    layers_->setStackingMode(QStackedLayout::StackAll);
    main_ = new Panel(c_, this);
    layers_->addWidget(main_);
    observe(&c_, c_.showingPreferences);
    reread();
}

QWidget* PanelRoot::buildPreferencesLayer()
{
    auto* layer = new QWidget(this);
    layer->setObjectName(QStringLiteral("PreferencesLayer"));
    // The page is dark: light text on the panel's grey, which shows through the page.
    QPalette dark = layer->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, pageColour);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    layer->setPalette(dark);
    auto* column = new QVBoxLayout(layer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(layer);
    header->setFixedHeight(47);
    // The title is centred on the whole header, under the row of the two buttons.
    auto* row = new QGridLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setColumnStretch(1, 1);

    auto* title = new QLabel(QStringLiteral("기본 설정"), header);
    title->setFont(sized(title->font(), 15, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);

    auto* back = new QPushButton(QStringLiteral("‹ 뒤로"), header);
    back->setFlat(true);
    back->setFont(sized(back->font(), 12, QFont::Medium));
    back->setFixedHeight(26);
    back->setAccessibleName(QStringLiteral("메인 화면으로 돌아가기"));
    connect(back, &QPushButton::clicked, this, [this]() { c_.closePreferences(); });

    auto* close = new QPushButton(QStringLiteral("✕"), header);
    close->setFlat(true);
    close->setFont(sized(close->font(), 11, QFont::DemiBold));
    close->setFixedSize(26, 26);
    close->setAccessibleName(QStringLiteral("기본 설정 닫기"));
    close->setToolTip(QStringLiteral("기본 설정 닫기 (Esc)"));
    connect(close, &QPushButton::clicked, this, [this]() { c_.closePreferences(); });

    row->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
    row->addWidget(back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(close, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(header);

    auto* page = new QScrollArea(layer);
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    page->setWidget(new PreferencesView(c_, page));
    slimScrollBar(page->verticalScrollBar());
    // The rounded panel shows through.
    page->viewport()->setAutoFillBackground(false);
    page->widget()->setAutoFillBackground(false);
    column->addWidget(page, 1);
    return layer;
}

void PanelRoot::reread()
{
    const bool prefs = c_.showingPreferences;
    // The preferences exist only while they are shown: every opening builds the page anew,
    // so it starts from what is true now and keeps nothing of an earlier visit.
    if (prefs && !preferences_) {
        preferences_ = buildPreferencesLayer();
        layers_->addWidget(preferences_);
        layers_->setCurrentWidget(preferences_);
    } else if (!prefs && preferences_) {
        layers_->removeWidget(preferences_);
        preferences_->hide();
        preferences_->deleteLater();
        preferences_ = nullptr;
    }
    // The main page stays, hidden and inert, under the preferences.
    main_->setEnabled(!prefs);
    main_->setVisible(!prefs);
}

void PanelRoot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, pageColour);
}
