#pragma once

// The look of the main panel's footer buttons: a one-line white label on a rounded plate,
// filled with the accent colour for the primary button and dark grey for the others,
// dimmed while pressed. It is a style, so it only draws; what a button does stays with
// the button.

#include <QProxyStyle>

class QAbstractButton;

class FooterAction : public QProxyStyle {
    Q_OBJECT
public:
    explicit FooterAction(bool primary = false);

    bool primary() const { return primary_; }
    // The plate's fill: `brand()` for the primary button, grey 0.22 otherwise.
    QColor fill() const;
    static constexpr qreal pressedOpacity = 0.65;

    // Gives `button` this look: a style owned by the button, a width as large as offered
    // and at least 34 high. Applying it again replaces the earlier one.
    static FooterAction* apply(QAbstractButton* button, bool primary = false);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    static QFont labelFont(const QWidget* widget);
    bool primary_;
};
