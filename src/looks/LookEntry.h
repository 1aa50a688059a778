#pragma once

// One row of the looks list. Clicking the look applies it; a mark shows whether it is the
// look of the selected monitor (and whether that monitor still shows it as stored); three
// small buttons overwrite it with the current values, rename it and delete it, the first and
// the last after a confirmation shown in the row itself. The row keeps no state: its state
// follows from `Control.replacing` and `Control.deleting`.

#include "looks/Look.h"
#include "panel/Glyph.h"
#include "panel/ObservingView.h"

#include <optional>
#include <set>

class Control;
class QLabel;
class QPushButton;
namespace LookStyle {
class ElidedLabel;
class LinesLabel;
}

class LookEntry : public ObservingView {
    Q_OBJECT
public:
    enum class State { Normal, Overwrite, Delete };

    LookEntry(Control& c, Look item, QWidget* parent = nullptr);

    const Look& item() const { return item_; }
    State state() const { return state_; }

    // The connection summary of a look with parts: "연결된 모니터 없음", or the count of
    // connected parts over the stored ones and their monitors' current names.
    static QString summary(const Control& c, const Look& look);
    // The same with the tokens of the monitors connected now (`Control::availableTokens`).
    static QString summary(const Control& c, const Look& look, const std::set<QString>& connectedTokens);

    // Normal state, else none.
    QPushButton* lookButton() const { return look_; }
    LookStyle::LinesLabel* summaryLabel() const { return summary_; }
    GlyphLabel* activeMark() const { return mark_; }
    QPushButton* overwriteButton() const { return overwrite_; }
    QPushButton* renameButton() const { return rename_; }
    QPushButton* trashButton() const { return trash_; }
    // The confirmations' buttons, else none.
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }
    QLabel* confirmTitle() const { return confirmTitle_; }
    QLabel* confirmNote() const { return confirmNote_; }

protected:
    void reread() override;
    void paintEvent(QPaintEvent* e) override;

private:
    State currentState() const;
    void build(State state);
    void buildNormal();
    void buildOverwrite();
    void buildDelete();
    void clear();
    QPushButton* actionButton(GlyphShape shape, const QString& tip, const QString& label);

    // The summary as last worked out, and what it was worked out from: the connected
    // monitors' tokens and the write of the monitors it read their names from.
    struct Summary {
        std::set<QString> tokens;
        quint64 screens = 0;
        QString text;
    };

    Control& c_;
    const Look item_;
    std::optional<Summary> summaryShown_;
    State state_ = State::Normal;
    bool built_ = false;
    QWidget* content_ = nullptr;

    QPushButton* look_ = nullptr;
    LookStyle::ElidedLabel* name_ = nullptr;
    LookStyle::LinesLabel* summary_ = nullptr;
    GlyphLabel* mark_ = nullptr;
    QPushButton* overwrite_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* trash_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QLabel* confirmTitle_ = nullptr;
    QLabel* confirmNote_ = nullptr;
};
