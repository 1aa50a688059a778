#pragma once

// The content of a mode-list popover: a scrolling column of modes with the current one
// ticked, or a short text when there is nothing to pick (virtual HiDPI is on, or the list
// is empty). The list reports picks; what a pick does is the owner's business.

#include "platform/DisplayTypes.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QScrollArea;

class ModeList : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Resolution, RefreshRate };

    // `current` is the text of the current mode (none without one); an entry whose text
    // equals it is the current entry.
    ModeList(Kind kind, std::vector<DisplayMode> entries, std::optional<QString> current, bool virtualActive,
             QWidget* parent = nullptr);

    // What an entry shows: the size label in the resolution list, the rate in the other.
    static QString text(Kind kind, const DisplayMode& mode);
    static int listWidth(Kind kind);

    Kind kind() const { return kind_; }
    const std::vector<DisplayMode>& entries() const { return entries_; }
    const std::optional<QString>& current() const { return current_; }
    // The rows in list order; empty when a text is shown instead.
    const QList<QAbstractButton*>& rows() const { return rows_; }
    // The text shown instead of rows, or null.
    QLabel* message() const { return message_; }
    QScrollArea* scrollArea() const { return scroll_; }

signals:
    void picked(int index);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildMessage(const QString& text, int width);
    void buildRows();
    void scrollToCurrent();

    Kind kind_;
    std::vector<DisplayMode> entries_;
    std::optional<QString> current_;
    QList<QAbstractButton*> rows_;
    QLabel* message_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool scrolled_ = false;
};
