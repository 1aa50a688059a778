#pragma once

// A modal layer laid over a whole page of the panel: it dims the page on the panel's rounded
// rectangle and takes every click, corners included, and does nothing with it, so nothing
// reaches the page below and a click on it closes nothing. `Base` is the widget class the
// layer is (a plain widget, or a view that follows `Control`); the card that asks sits on it.

#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

template <class Base>
class DimBackdrop : public Base {
public:
    // `dim` is the black's opacity; the rest goes to `Base`.
    template <class... Args>
    explicit DimBackdrop(float dim, Args&&... args) : Base(std::forward<Args>(args)...), dim_(dim)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(this->rect()), 16, 16);
        painter.fillPath(path, QColor::fromRgbF(0, 0, 0, dim_));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

private:
    float dim_;
};
