#pragma once

// A popover of the display-mode row: a dark popup window that opens below the button it
// belongs to and closes when the user clicks outside it. A click on its own button closes
// it without reaching the button, so that the button's next click opens it again.

#include <QFrame>
#include <QPointer>

class ModePopover : public QFrame {
    Q_OBJECT
public:
    // The popover belongs to `anchor` and lives as long as it does.
    explicit ModePopover(QWidget* anchor);

    // Shows `content` as the popover's only child; the earlier content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }

    // Sizes the popover to its content and shows it below the anchor, inside the screen;
    // while shown it follows its content's size.
    void popUp();

signals:
    // The popover was hidden, by its owner or by a click outside it.
    void closed();

protected:
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // Takes the content's size, wrapped texts at their full height, and stays below the anchor.
    void fit();

    QPointer<QWidget> anchor_;
    QPointer<QWidget> content_;
};
