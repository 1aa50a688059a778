#pragma once

// The preferences page: general settings (start at login, resume the last colours, give
// the displays their colours back on quit), display settings (confirm display changes,
// which screens show test charts), the screen-recording permission and the version.
// The switches write the settings of `Control`, which store themselves; the login item
// and the permission are view state, read afresh when the page is built, each time it is
// shown and whenever the application becomes active.

#include "panel/LoginItem.h"
#include "panel/ObservingView.h"

#include <QString>

class Control;
class QAbstractButton;
class QComboBox;
class QLabel;
class QWidget;

class PreferencesView : public ObservingView {
    Q_OBJECT
public:
    explicit PreferencesView(Control& c, QWidget* parent = nullptr);

    // Re-reads the login item, the screen-capture permission and the Accessibility
    // permission.
    void refresh();
    // Starts (true) or stops (false) the program at login, then re-reads; on failure the
    // page says so under the login row.
    void update(bool on);
    using QWidget::update;

    LoginItem::Status login() const { return login_; }
    bool capture() const { return capture_; }
    const QString& failure() const { return failure_; }

    // The version shown after "버전 ": the build's version, or "—" without one.
    static QString version();

protected:
    void reread() override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* section(const QString& title, const QList<QWidget*>& rows);
    QWidget* row(const QString& title, const QString& detail, QWidget* accessory);
    QWidget* setting(const QString& title, const QString& detail, QAbstractButton*& toggle);
    QWidget* permission(const QString& title);
    QWidget* rule();
    void sync();

    Control& c_;
    LoginItem item_;
    LoginItem::Status login_ = LoginItem::Status::notRegistered;
    bool capture_ = false;
    QString failure_;

    QAbstractButton* loginSwitch_ = nullptr;
    QAbstractButton* resumeSwitch_ = nullptr;
    QAbstractButton* restoreSwitch_ = nullptr;
    QAbstractButton* confirmSwitch_ = nullptr;
    QComboBox* chartScreens_ = nullptr;
    QWidget* failureBox_ = nullptr;
    QLabel* failureText_ = nullptr;
    QWidget* captureDot_ = nullptr;
    QLabel* captureText_ = nullptr;
};
