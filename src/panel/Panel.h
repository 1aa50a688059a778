#pragma once

// The main page of the panel window: a header (product icon and name, the preferences
// gear, the quit button) over one of three contents, chosen from `Control` on every
// re-read: the arrangement editor while arranging, a message while no screen is
// connected, or the adjustment column with the status line and the footer. While a
// confirm-or-revert countdown runs, a look is being edited or the reset-all prompt is open,
// the whole page is disabled; the look editor or the prompt lies over it and stays usable.
//
// The child widgets live across re-reads (only texts, visibility and enabled states
// change), so focus and slider drags survive; the arrangement editor is built on each
// entry into arranging, with a new arrangement model, and dropped on leaving.

#include "panel/ObservingView.h"
#include "platform/DisplayTypes.h"

#include <QPointer>
#include <QUuid>

#include <optional>

#include <optional>
#include <vector>

class Control;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class GlyphLabel;
class ActiveLabel;
class LookEditor;
class LookPanel;
class ResetPrompt;
class Saturation;
class StatusLine;

class Panel : public ObservingView {
    Q_OBJECT
public:
    enum class Content { Arranging, NoScreens, Adjusting };

    explicit Panel(Control& c, QWidget* parent = nullptr);

    Content content() const { return content_; }

    // The page under the overlays: header and content, disabled while blocked.
    QWidget* page() const { return page_; }
    // The arrangement editor while arranging, else none.
    QWidget* arrangeView() const { return arrange_; }
    // The reset-all prompt while `Control.resetTarget` is set, else none.
    ResetPrompt* resetPrompt() const { return prompt_; }
    // The look editor while `Control.pendingLook` is set, else none.
    LookEditor* lookEditor() const { return editor_; }
    // The current-look button under the monitor rack.
    ActiveLabel* activeLabel() const { return activeLabel_; }
    // The looks list while `Control.showLooks` is set, else none; built afresh for every
    // new `Control.savedLook`.
    LookPanel* lookPanel() const { return lookPanel_; }

    QPushButton* quitButton() const { return quit_; }
    QPushButton* bypassButton() const { return bypass_; }
    QPushButton* rgbButton() const { return rgb_; }
    QWidget* rgbSection() const { return rgbSection_; }
    // The saturation control of the selected display, else none.
    QWidget* saturationControl() const { return saturation_; }
    StatusLine* statusLine() const { return status_; }
    QPushButton* resetAllButton() const { return resetAll_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* looksButton() const { return looks_; }

protected:
    void reread() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildHeader();
    QWidget* buildAdjusting();
    QWidget* buildColumn();
    QWidget* buildRGBSection(QWidget* parent);
    QWidget* buildFooter();

    void rereadContent();
    void rereadColumn();
    void rereadLooks();
    void rereadSaturation();
    void rereadFooter();
    void rereadEditor();
    void rereadPrompt();

    void toggleBypass();
    void toggleRGB();
    void askReset();
    void toggleLooks();

    Control& c_;
    Content content_ = Content::Adjusting;

    QWidget* page_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    QPushButton* quit_ = nullptr;

    QWidget* arrange_ = nullptr;
    QWidget* noScreens_ = nullptr;
    QWidget* adjusting_ = nullptr;

    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* adjustingStack_ = nullptr;
    ActiveLabel* activeLabel_ = nullptr;
    LookPanel* lookPanel_ = nullptr;
    std::optional<QUuid> lookPanelIdentity_;
    QPushButton* bypass_ = nullptr;
    QPushButton* rgb_ = nullptr;
    GlyphLabel* rgbChevron_ = nullptr;
    QWidget* rgbSection_ = nullptr;
    QVBoxLayout* saturationSlot_ = nullptr;
    QWidget* saturation_ = nullptr;
    QPointer<Saturation> saturationFX_;
    DisplayID saturationID_ = 0;
    StatusLine* status_ = nullptr;

    QWidget* resetFiller_ = nullptr;
    QPushButton* resetAll_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* looks_ = nullptr;

    LookEditor* editor_ = nullptr;
    ResetPrompt* prompt_ = nullptr;

    // While the page is inert it draws its disabled parts as enabled ones; the parts with
    // palettes of their own get their disabled colours back afterwards.
    void keepColoursUnderDim(bool dimmed);
    // While a countdown runs a dim layer of its own lies over the whole page.
    void fadeWhileCounting(bool counting);
    QWidget* fade_ = nullptr;
    std::vector<std::pair<QPointer<QWidget>, QPalette>> ownPalettes_;
};
