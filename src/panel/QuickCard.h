#pragma once

// The label of a feature card in the main panel: an icon, a title, a one-line state text
// and a chevron, on a faint rounded plate. It holds no state of its own and acts on
// nothing; its caller wraps it in a button and decides what a click does. Mouse events
// pass through it, so the whole card is the button's hit area.

#include <QString>
#include <QWidget>

class QuickCard : public QWidget {
    Q_OBJECT
public:
    QuickCard(const QString& symbol, const QString& title, const QString& detail, bool active,
              QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    const QString& title() const { return title_; }
    const QString& detail() const { return detail_; }
    bool active() const { return active_; }

    void setDetail(const QString& detail);
    void setActive(bool active);

    // The colour the detail line is drawn in: the accent while active.
    QColor detailColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString symbol_;
    QString title_;
    QString detail_;
    bool active_ = false;
};
