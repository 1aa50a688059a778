#include "MenuMark.h"

#include <QPixmap>

// The resources live in the static library; nothing would pull them into the program
// unless they are registered explicitly.
static void registerResources() { Q_INIT_RESOURCE(resources); }

QIcon menuMark()
{
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
    QPixmap image(QStringLiteral(":/MenuMark.png"));
    QIcon icon;
    if (!image.isNull())
        icon.addPixmap(image);
    else
        icon = QIcon::fromTheme(QStringLiteral("video-display"));
    icon.setIsMask(true);
    return icon;
}
