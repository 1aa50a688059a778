#pragma once

// The shared look of the looks views: fonts sized in pixels equal to the described points,
// the secondary colour, rounded backgrounds and the small line symbols.

#include "panel/Glyph.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace LookStyle {

// The secondary foreground style: white at 60 %.
QColor secondary();
// The system font at `pixels`, one pixel per described point.
QFont font(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal);
// The caption text style.
QFont caption(const QFont& base);
void paintText(QWidget* widget, const QColor& colour);

// A one-line label whose text is shortened (in the middle or at the end) to its width.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(Qt::TextElideMode mode, QWidget* parent);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elide();
    Qt::TextElideMode mode_;
    QString full_;
};

// True when the text wraps at word boundaries, as a word-wrapped label draws it, into at
// most `lines` lines of `width`, and no word sticks out of its line.
bool fitsLines(const QString& text, const QFont& font, int width, int lines);
// The text cut with "…" (at its end or in its middle) until it wraps into at most `lines`
// lines of `width`, no line wider than that.
QString elidedToLines(const QString& text, const QFont& font, int width, int lines, Qt::TextElideMode mode);

// A word-wrapped label of at most `lines` lines whose text is cut to fit them at its own
// width, again whenever that width or the text changes.
class LinesLabel : public QLabel {
public:
    LinesLabel(int lines, Qt::TextElideMode mode, QWidget* parent);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elide();
    int lines_;
    Qt::TextElideMode mode_;
    QString full_;
    int cutWidth_ = -1; // the width the shown text was cut at
};

// A plain button: it draws nothing itself (no bezel, no background), its children are its
// label and its whole rectangle takes clicks. Painting nothing is also far cheaper than a
// style sheet when a list holds a thousand of them.
class PlainButton : public QPushButton {
public:
    explicit PlainButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override {}
};

// A glyph drawn in a fixed colour (the accent, or the secondary style).
GlyphLabel* glyph(GlyphShape shape, qreal size, qreal weight, const QColor& colour, QWidget* parent);

// A thin divider line.
QWidget* divider(QWidget* parent);

} // namespace LookStyle
