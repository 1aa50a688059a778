#pragma once

// The card of saved looks ("저장된 프리셋"): import and export buttons over either an empty
// state or one section per kind (single monitor, several monitors, workspace), each with
// its count and one row per look in list order.

#include "looks/Look.h"
#include "panel/ObservingView.h"

#include <QStringList>
#include <vector>

class Control;
class LookEntry;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class LookPanel : public ObservingView {
    Q_OBJECT
public:
    explicit LookPanel(Control& c, QWidget* parent = nullptr);

    QPushButton* importButton() const { return import_; }
    QPushButton* exportButton() const { return export_; }
    // The empty state while there are no looks, else none shown.
    QWidget* emptyState() const { return empty_; }
    // The sections in display order and their count badges.
    const QStringList& kinds() const { return kinds_; }
    QWidget* section(int index) const { return sections_[std::size_t(index)].box; }
    QString count(int index) const;
    // The rows built so far: rows are built in display order as the list scrolls towards
    // them, so a long list opens at once.
    std::vector<LookEntry*> rows(int index) const { return sections_[std::size_t(index)].rows; }
    // Builds up to `count` more rows; false when every row is built.
    bool buildMore(std::size_t count);

protected:
    void reread() override;
    void paintEvent(QPaintEvent* e) override;

private:
    struct Section {
        QWidget* box = nullptr;
        QLabel* title = nullptr;
        QWidget* symbol = nullptr;
        QLabel* badge = nullptr;
        QWidget* divider = nullptr;
        QVBoxLayout* list = nullptr;
        std::vector<LookEntry*> rows;
        std::vector<Look> items; // the section's looks, built into rows in this order
    };
    void buildSection(Section& section, const QString& kind, QWidget* parent, QVBoxLayout* into);
    void fill(Section& section, std::vector<Look> items);
    void buildWhenNear();

    Control& c_;
    const QStringList kinds_{QStringLiteral("개별 모니터"), QStringLiteral("다중 모니터"), QStringLiteral("작업 환경")};
    QPushButton* import_ = nullptr;
    QPushButton* export_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<Section> sections_;
    std::vector<Look> shown_;
};
