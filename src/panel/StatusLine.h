#pragma once

// The one-line status text under the adjustment block: caption size, secondary colour,
// centred; a text too wide first shrinks to 85 % and is then cut with an ellipsis, the full
// text staying in the tooltip. An empty text keeps the line and its bottom divider in place.
// It tells when it comes on screen and goes (with its window, too), so that a text that must
// be read can wait for it.

#include <QWidget>

class StatusLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 14;
    static constexpr int bottomInset = 3;

    explicit StatusLine(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as drawn: shrunk and, where it still does not fit, elided.
    QString shownText() const;

signals:
    void onScreenChanged(bool shown);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QFont fittedFont() const;

    QString text_;
};
