#pragma once

// The small round-arrow button that puts one value back to its default. It is dimmed and
// cannot be clicked while the value already is the default; a click runs `reset` and
// nothing else.

#include <QAbstractButton>
#include <QString>

#include <functional>

class ResetIcon : public QAbstractButton {
    Q_OBJECT
public:
    ResetIcon(const QString& name, bool isDefault, std::function<void()> reset, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    bool isDefault() const { return isDefault_; }
    void setDefault(bool isDefault);

    QSize sizeHint() const override { return {side, side}; }
    static constexpr int side = 20;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString name_;
    bool isDefault_ = false;
    std::function<void()> reset_;
};
