// Draws the program's bundled images into the folder given as the only argument:
//
//   MenuMark.png, MenuMark@2x.png   the tray mark, 22 and 44 pixels: a white display
//                                   outlined in near-black, so it reads on light and dark trays
//   Ondalis.png                     the header icon, 128 pixels
//   Sunset.png                      the rack's wallpaper, 960 × 600
//   icons/hicolor/NxN/apps/quorvel.png   the header icon at the theme's usual sizes, for
//                                   the installed menu entry
//
// Built on request only (`cmake --build build --target quorvel_artwork`), then run as
// `build/quorvel_artwork resources`; the images it writes are committed.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>

namespace {

// The display glyph in a 22-unit box: a screen with rounded corners, a neck and a foot.
QPainterPath displayGlyph()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(2.5, 3.5, 17, 11.5), 2.2, 2.2);
    path.moveTo(11, 15);
    path.lineTo(11, 18);
    path.moveTo(7, 18.5);
    path.lineTo(15, 18.5);
    return path;
}

// A transparent square image.
QImage blank(int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Antialiased, in units of 1/`units` of the side.
void startPainting(QPainter& p, double pixels, double units)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / units, pixels / units);
}

QImage menuMark(int pixels)
{
    QImage image = blank(pixels);
    QPainter p(&image);
    startPainting(p, pixels, 22);
    const QPainterPath glyph = displayGlyph();
    // The dark outline first, then the white stroke inside it: one of the two always
    // stands out from the tray behind.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(24, 24, 24, 235), 3.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(glyph);
    return image;
}

QImage ondalis(int pixels)
{
    QImage image = blank(pixels);
    QPainter p(&image);
    startPainting(p, pixels, 128);

    // A rounded square in the accent colour, lighter at the top.
    QPainterPath plate;
    plate.addRoundedRect(QRectF(6, 6, 116, 116), 26, 26);
    QLinearGradient fill(0, 6, 0, 122);
    fill.setColorAt(0, QColor(255, 128, 64));
    fill.setColorAt(1, QColor(214, 60, 22));
    p.fillPath(plate, fill);

    // A white display whose screen carries three waves from dark to light.
    const QRectF screen(24, 30, 80, 54);
    QPainterPath frame;
    frame.addRoundedRect(screen, 9, 9);
    p.fillPath(frame, Qt::white);
    QPainterPath inner;
    inner.addRoundedRect(screen.adjusted(6, 6, -6, -6), 4, 4);
    p.save();
    p.setClipPath(inner);
    p.fillPath(inner, QColor(38, 30, 62));
    const QColor waves[] = {QColor(88, 86, 214), QColor(255, 149, 0), QColor(255, 214, 120)};
    for (int k = 0; k < 3; ++k) {
        QPainterPath wave;
        const double base = 52 + k * 8;
        wave.moveTo(screen.left(), base);
        for (double x = screen.left(); x <= screen.right() + 1; x += 2)
            wave.lineTo(x, base + 5 * std::sin((x - 24) / 80 * 2 * M_PI + k * 0.9));
        wave.lineTo(screen.right(), screen.bottom());
        wave.lineTo(screen.left(), screen.bottom());
        wave.closeSubpath();
        p.fillPath(wave, waves[k]);
    }
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(58, 84, 12, 10));
    p.drawRoundedRect(QRectF(44, 93, 40, 7), 3.5, 3.5);
    return image;
}

QImage sunset(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width, h = height;

    // The sky: indigo at the top, through rose, to orange at the horizon.
    QLinearGradient sky(0, 0, 0, h * 0.72);
    sky.setColorAt(0, QColor(52, 48, 142));
    sky.setColorAt(0.45, QColor(150, 72, 150));
    sky.setColorAt(0.78, QColor(244, 112, 84));
    sky.setColorAt(1, QColor(255, 170, 72));
    p.fillRect(image.rect(), sky);

    // The sun, half set, with a soft glow.
    const QPointF sun(w * 0.62, h * 0.70);
    QRadialGradient glow(sun, h * 0.45);
    glow.setColorAt(0, QColor(255, 220, 140, 200));
    glow.setColorAt(1, QColor(255, 220, 140, 0));
    p.fillRect(image.rect(), glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 226, 150));
    p.drawEllipse(sun, h * 0.13, h * 0.13);

    // Three ranges of hills, the nearest darkest.
    const struct {
        double base, amplitude, period, phase;
        QColor colour;
    } ranges[] = {
        {0.70, 0.05, 0.9, 0.3, QColor(186, 84, 110)},
        {0.78, 0.06, 0.6, 1.7, QColor(112, 52, 104)},
        {0.87, 0.05, 0.45, 2.9, QColor(48, 28, 70)},
    };
    for (const auto& r : ranges) {
        QPainterPath hill;
        hill.moveTo(0, h);
        for (double x = 0; x <= w + 4; x += 4)
            hill.lineTo(x, h * (r.base + r.amplitude * std::sin(x / w / r.period * 2 * M_PI + r.phase)));
        hill.lineTo(w, h);
        hill.closeSubpath();
        p.fillPath(hill, r.colour);
    }
    return image;
}

bool save(const QImage& image, const QString& folder, const char* name)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(name);
    if (image.save(path)) return true;
    std::fprintf(stderr, "quorvel_artwork: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel_artwork FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = save(menuMark(22), folder, "MenuMark.png") && save(menuMark(44), folder, "MenuMark@2x.png")
              && save(ondalis(128), folder, "Ondalis.png") && save(sunset(960, 600), folder, "Sunset.png");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString sub = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        ok = ok && QDir(folder).mkpath(sub) && save(ondalis(size), folder, qPrintable(sub + QStringLiteral("/quorvel.png")));
    }
    return ok ? 0 : 1;
}
