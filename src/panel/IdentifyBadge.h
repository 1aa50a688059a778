#pragma once

// The window that identifies one display: a large number (the display's place in the
// rack) over the display's name, on a dark rounded plate centred on that display's screen.
// It floats above everything, takes no clicks and never becomes active.

#include "platform/Geometry.h"

#include <QRect>
#include <QString>
#include <QWidget>

class IdentifyBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int badgeWidth = 290;
    static constexpr int badgeHeight = 192;

    IdentifyBadge(int number, QString name);

    int number() const { return number_; }
    QString name() const { return name_; }

    // Where the badge goes in Qt's logical coordinates: centred on the seam's screen with
    // that frame.
    static QRect placement(const Rect& screenFrame);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    int number_;
    QString name_;
};
