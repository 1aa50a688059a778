#include "PanelRoot.h"

#include "core/Control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QColor pageColour = QColor::fromRgbF(0.12f, 0.12f, 0.12f);
}

PanelRoot::PanelRoot(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("PanelRoot"));
    auto* layers = new QStackedLayout(this);
    layers->setStackingMode(QStackedLayout::StackAll);
    main_ = new QWidget(this);
    main_->setObjectName(QStringLiteral("Panel"));
    preferences_ = buildPreferencesLayer();
    layers->addWidget(preferences_);
    layers->addWidget(main_);
    observe(&c_);
    reread();
}

QWidget* PanelRoot::buildPreferencesLayer()
{
    auto* layer = new QWidget(this);
    layer->setObjectName(QStringLiteral("PreferencesLayer"));
    auto* column = new QVBoxLayout(layer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(layer);
    header->setFixedHeight(47);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);

    auto* back = new QPushButton(QStringLiteral("‹ 뒤로"), header);
    back->setFlat(true);
    back->setFixedHeight(26);
    back->setAccessibleName(QStringLiteral("메인 화면으로 돌아가기"));
    connect(back, &QPushButton::clicked, this, [this]() { c_.closePreferences(); });

    auto* title = new QLabel(QStringLiteral("기본 설정"), header);
    QFont font = title->font();
    font.setPointSizeF(15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);

    auto* close = new QPushButton(QStringLiteral("✕"), header);
    close->setFlat(true);
    close->setFixedSize(26, 26);
    close->setAccessibleName(QStringLiteral("기본 설정 닫기"));
    close->setToolTip(QStringLiteral("기본 설정 닫기 (Esc)"));
    connect(close, &QPushButton::clicked, this, [this]() { c_.closePreferences(); });

    row->addWidget(back);
    row->addStretch();
    row->addWidget(title);
    row->addStretch();
    row->addWidget(close);
    column->addWidget(header);

    page_ = new QScrollArea(layer);
    page_->setFrameShape(QFrame::NoFrame);
    page_->setWidgetResizable(true);
    page_->setWidget(new QWidget(page_));
    column->addWidget(page_, 1);
    return layer;
}

void PanelRoot::reread()
{
    const bool prefs = c_.showingPreferences;
    preferences_->setVisible(prefs);
    // The main page stays, hidden and inert, under the preferences.
    main_->setEnabled(!prefs);
    main_->setVisible(!prefs);
    if (prefs) preferences_->raise();
}

void PanelRoot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(path, pageColour);
}
