#include "AttachedPanel.h"

#include "panel/RoundedShape.h"

#include <QEvent>

AttachedPanel::AttachedPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AttachedPanel"));
    setWindowTitle(QStringLiteral("Ondalis"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    resize(356, 710);
    RoundedShape::attach(this, 16);
}

bool AttachedPanel::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate) emit resignedKey();
    return QWidget::event(e);
}
