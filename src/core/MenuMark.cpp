/*
 * Registers the bundled images once and builds the status icon from those that load.
 */
#include "MenuMark.h"

#include <QPixmap>

static void registerResources() { Q_INIT_RESOURCE(resources); }

void registerBundledImages()
{
    // The static's initialiser runs on the first call only, so later calls register nothing again.
    static const bool registered = (registerResources(), true);
    Q_UNUSED(registered);
}

QIcon menuMark()
{
    registerBundledImages();
    QIcon icon;
    for (const char* name : {":/MenuMark.png", ":/MenuMark@2x.png"}) {
        const QPixmap image(QString::fromLatin1(name));
        if (!image.isNull()) icon.addPixmap(image);
    }
    if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("video-display"));
    return icon;
}
