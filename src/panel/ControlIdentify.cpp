/*
 * Puts a numbered badge on the screen of each listed monitor that is still connected, and takes
 * the badges down later through the scheduler. Each call first removes the previous badges and
 * stores a new token, which the delayed removal compares with its own.
 */
#include "core/Control.h"

#include "core/ScreenPoints.h"
#include "panel/IdentifyBadge.h"
#include "platform/Platform.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

void removeBadges(std::vector<QPointer<QWidget>>& badges)
{
    for (const QPointer<QWidget>& badge : badges) {
        // The pointer is null when the badge was already destroyed elsewhere.
        if (!badge) continue;
        badge->hide();
        badge->deleteLater();
    }
    badges.clear();
}

} // namespace

void Control::identify(const std::vector<Monitor>& ordered)
{
    removeBadges(badges);
    const QUuid token = QUuid::createUuid();
    badgeGeneration = token;

    const std::vector<Screen> screens = platform().screens().screens();
    for (std::size_t position = 0; position < ordered.size(); ++position) {
        // A monitor whose screen has gone gets no badge, and its number is not reused.
        const Screen* screen = nullptr;
        for (const Screen& s : screens) {
            if (Monitor(s).id == ordered[position].id) {
                screen = &s;
                break;
            }
        }
        if (!screen) continue;
        // With three monitors and the second one gone, the badges read 1 and 3.
        auto* badge = new IdentifyBadge(int(position) + 1, ordered[position].name);
        badge->setGeometry(IdentifyBadge::placement(screen->frame));
        badge->show();
        badges.push_back(badge);
    }

    QPointer<Control> self(this);
    platform().scheduler().after(3, [self, token]() {
        // After a second call the first timer finds another token and leaves the newer badges up.
        if (!self || self->badgeGeneration != token) return;
        removeBadges(self->badges);
    });
}
