#pragma once

// The modal card in which a new look gets its name and scope, or a stored look a new name.
// It lies over the whole panel page while `Control.pendingLook` is present: a dark backdrop
// that swallows every click, and a card bound to the editor fields of `Control`. It holds no
// saving logic: confirming calls `Control.finishEdit`, cancelling clears `pendingLook`.

#include "looks/Look.h"
#include "panel/DimBackdrop.h"
#include "panel/ObservingView.h"

class Control;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace LookStyle { class LinesLabel; }

class LookEditor : public DimBackdrop<ObservingView> {
    Q_OBJECT
public:
    LookEditor(Control& c, Look item, QWidget* parent = nullptr);

    const Look& item() const { return item_; }
    // True for a new look (the item has no name yet), false for a rename.
    bool fresh() const { return item_.name.isEmpty(); }

    QLabel* title() const { return title_; }
    // The scope segments "개별", "다중" and "작업 환경"; none for a rename.
    QPushButton* singleSegment() const { return single_; }
    QPushButton* multiSegment() const { return multi_; }
    QPushButton* workspaceSegment() const { return workspace_; }
    // The workspace scope's note and its three check boxes (modes, layout, split).
    QLabel* deskNote() const { return deskNote_; }
    QCheckBox* modesBox() const { return includeModes_; }
    QCheckBox* layoutBox() const { return includeLayout_; }
    QCheckBox* splitBox() const { return includeSplit_; }
    LookStyle::LinesLabel* summary() const { return summary_; }
    QLabel* hint() const { return hint_; }
    QLineEdit* nameField() const { return field_; }
    QLabel* errorLine() const { return error_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

    // "취소" and Esc: closes the editor without storing anything.
    void cancel();
    // The picker: 0 the selected monitor, 1 every captured monitor, 2 the whole workspace.
    void choose(int scope);

protected:
    void reread() override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildScope(QWidget* card);
    QString summaryText() const;

    Control& c_;
    const Look item_;
    QLabel* title_ = nullptr;
    QButtonGroup* scope_ = nullptr;
    QPushButton* single_ = nullptr;
    QPushButton* multi_ = nullptr;
    QPushButton* workspace_ = nullptr;
    QLabel* deskNote_ = nullptr;
    QCheckBox* includeModes_ = nullptr;
    QCheckBox* includeLayout_ = nullptr;
    QCheckBox* includeSplit_ = nullptr;
    LookStyle::LinesLabel* summary_ = nullptr;
    QLabel* hint_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};
