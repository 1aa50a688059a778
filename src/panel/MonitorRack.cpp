/*
 * Draws the connected displays as a row of clickable pictures and passes clicks on to `Control`.
 * `tiles` reads the bounds and orders the displays, `geometry` turns their ratios into one common
 * height with widths and wallpaper offsets, and `configure` gives each `RackTile` its share to
 * paint. `reread` drives this path: it rebuilds the tiles when the displays differ, and otherwise
 * only configures them again when the selection moved. `fitRow` comes last, as it needs the
 * finished size of the row.
 */
#include "MonitorRack.h"

#include "core/Control.h"
#include "core/MenuMark.h"
#include "panel/Brand.h"
#include "panel/PixelFont.h"
#include "platform/Platform.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QUuid>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

constexpr double gap = 7;        // between tiles
constexpr double rowWidth = 276; // what a row of pictures fills when the height allows
constexpr double singleNameWidth = 286;
constexpr double nameSpacing = 4;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }
QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level)); }

// The two header glyphs, drawn as small outlines in the accent colour.
enum class Glyph { Number, Rectangles };

// Leaves the painter as it was: pen, brush and render hint are changed between `save` and
// `restore`.
void drawGlyph(QPainter& p, Glyph glyph, const QRectF& box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(brand(), 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (glyph == Glyph::Number) {
        const QRectF r = box.adjusted(1, 1, -1, -1);
        p.drawRoundedRect(r, 3, 3);
        // A number sign inside the square.
        const double l = r.left() + r.width() * 0.3, rr = r.left() + r.width() * 0.7;
        const double t = r.top() + r.height() * 0.28, b = r.top() + r.height() * 0.72;
        QPen thin(brand(), 1.1);
        p.setPen(thin);
        // The upper end lies 1 further right than the lower one, which gives the sign its slant.
        p.drawLine(QPointF(l + 1, t), QPointF(l, b));
        p.drawLine(QPointF(rr, t), QPointF(rr - 1, b));
        p.drawLine(QPointF(r.left() + r.width() * 0.22, r.top() + r.height() * 0.42),
                   QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.42));
        p.drawLine(QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.6),
                   QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.6));
    } else {
        // The outlines overlap on purpose: in a box of 14 each is 9.52 by 7.7, the first starting
        // at (1, 2) and the second at (3.48, 4.3), and without a fill both stay visible.
        const double w = box.width() * 0.68, h = box.height() * 0.55;
        p.drawRoundedRect(QRectF(box.left() + 1, box.top() + 2, w, h), 2, 2);
        p.drawRoundedRect(QRectF(box.right() - 1 - w, box.bottom() - 2 - h, w, h), 2, 2);
    }
    p.restore();
}

// A header button: a glyph in the accent colour and a white text, 5 points apart.
class HeaderButton : public QAbstractButton {
public:
    HeaderButton(Glyph glyph, const QString& text, QWidget* parent) : QAbstractButton(parent), glyph_(glyph)
    {
        setText(text);
        setFont(sized(font(), 13, QFont::Normal));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // As high as its text line (the glyph is shorter): the header row stays the title's height.
        return QSize(int(std::ceil(glyphSize + 5 + fm.horizontalAdvance(text()))) + 2,
                     std::max(int(std::ceil(glyphSize)), lineHeightOf(font())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setOpacity(isDown() ? 0.6 : 1);
        const QRectF glyphBox(1, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        drawGlyph(p, glyph_, glyphBox);
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRectF(glyphBox.right() + 5, 0, width() - glyphBox.right() - 5, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    static constexpr double glyphSize = 14;
    Glyph glyph_;
};

// One display of the rack: its picture (screen, stand) and its name under it.
class RackTile : public QAbstractButton {
public:
    RackTile(MonitorRack::Tile tile, QWidget* parent) : QAbstractButton(parent), tile_(std::move(tile))
    {
        setCheckable(true); // the selected tile reports itself as checked
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setToolTip(tile_.monitor.name);
        setAccessibleName(tile_.monitor.name);
    }

    // `w` and `h` are the size of this screen's picture, `x` its offset in the shared wallpaper
    // and `W` the width of that wallpaper. Must run before the tile is shown, since the sizes
    // start at 0.
    void configure(double w, double h, double x, double W, bool single, bool selected)
    {
        w_ = w;
        h_ = h;
        x_ = x;
        W_ = W;
        single_ = single;
        setChecked(selected);
        setFont(sized(font(), 11, selected ? QFont::Bold : QFont::Medium));
        // The size hint depends on the values and the font set above, so the layout is told only
        // after them.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(columnWidth())), int(std::ceil(pictureHeight() + nameSpacing + nameHeight())));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintPicture(p);
        paintName(p);
    }

private:
    double columnWidth() const { return std::max(w_, nameWidth()); }
    // Names get at least 62 even under a narrow picture: an upright display 26 wide still has a
    // column of 62, with the picture centred in it. The width does not depend on the font, so the
    // bold name of a selected tile does not widen its column.
    double nameWidth() const { return single_ ? singleNameWidth : std::max(62.0, w_); }
    // The 8 is the height of a full stand, a neck of 6 and a base of 2; it is reserved for laptops
    // too, so the pictures share a ground line.
    double pictureHeight() const { return h_ + 8; }

    // The name's lines: wrapped as far as needed for a single tile, else at most two
    // lines with the second cut at the end.
    QStringList nameLines() const
    {
        const QFontMetricsF fm(font());
        QStringList lines;
        QTextLayout layout(tile_.monitor.name, font());
        QTextOption option(Qt::AlignHCenter);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            // The width has to be set before the line's length is read, as it decides where the
            // line breaks.
            line.setLineWidth(nameWidth());
            if (!single_ && lines.size() == 1) {
                // Takes the whole rest of the name, not just this line's part, so the ellipsis
                // appears exactly when the rest does not fit.
                lines << fm.elidedText(tile_.monitor.name.mid(line.textStart()), Qt::ElideRight, nameWidth());
                break;
            }
            lines << tile_.monitor.name.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return lines;
    }
    double nameHeight() const
    {
        const QFontMetricsF fm(font());
        // Several tiles reserve two lines even for a short name; otherwise, being aligned at the
        // bottom, their pictures would stand at different heights.
        const qsizetype lines = single_ ? std::max<qsizetype>(1, nameLines().size()) : 2;
        return fm.lineSpacing() * double(lines);
    }

    void paintPicture(QPainter& p)
    {
        const bool selected = isChecked();
        const bool laptop = tile_.laptop();
        const double stand = laptop ? 2 : 8;
        const double x0 = (width() - w_) / 2;
        // Shorter stands move the screen down: a desktop display starts at 0, a laptop at (h + 8)
        // - (h + 2) = 6, and both end on the same line.
        const double top = pictureHeight() - (h_ + stand);
        const QRectF screen(x0, top, w_, h_);

        QPainterPath rounded;
        rounded.addRoundedRect(screen, 3, 3);
        p.save();
        p.setClipPath(rounded);
        if (const std::optional<QImage>& art = MonitorRack::art()) {
            // The wallpaper fills the whole row's W × h; this screen shows x to x + w of it.
            const QRectF whole(x0 - x_, top, W_, h_);
            const QSizeF image = art->size();
            // The larger factor makes the image cover the row, and the surplus is cut equally on
            // both sides. An image of 1000 by 500 for a row of 200 by 50 gives max(0.2, 0.1) =
            // 0.2, so a source of 1000 by 250 starting at y = 125.
            const double fill = std::max(W_ / image.width(), h_ / image.height());
            const QSizeF scaled(W_ / fill, h_ / fill);
            const QRectF source((image.width() - scaled.width()) / 2, (image.height() - scaled.height()) / 2,
                                scaled.width(), scaled.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(whole, *art, source);
        } else {
            QLinearGradient fallback(screen.topLeft(), screen.bottomLeft());
            fallback.setColorAt(0, QColor(88, 86, 214));  // indigo
            fallback.setColorAt(1, QColor(255, 149, 0));  // orange
            p.fillRect(screen, fallback);
        }
        // Ends the clip to the screen's outline; the stand lies below it and would not be drawn
        // otherwise.
        p.restore();

        // The border lies inside the rounded rectangle.
        const double line = selected ? 2 : 1;
        p.setPen(QPen(selected ? brand() : grey(0.43), line));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(screen.adjusted(line / 2, line / 2, -line / 2, -line / 2), 3, 3);

        double y = screen.bottom();
        if (!laptop) {
            const QRectF neck(width() / 2.0 - 4.5, y, 9, 6);
            QLinearGradient shade(neck.topLeft(), neck.bottomLeft());
            shade.setColorAt(0, QColor(142, 142, 147));
            shade.setColorAt(1, white(0.6));
            p.fillRect(neck, shade);
            y += 6;
        }
        // A laptop's base is as wide as its screen. Others take 0.48 of the width up to 34: a
        // screen 50 wide gets 24, one 100 wide gets 34 instead of 48.
        const double baseWidth = laptop ? w_ : std::min(0.48 * w_, 34.0);
        p.setPen(Qt::NoPen);
        p.setBrush(grey(0.65));
        p.drawRoundedRect(QRectF(width() / 2.0 - baseWidth / 2, y, baseWidth, 2), 1, 1);
    }

    void paintName(QPainter& p)
    {
        const QFontMetricsF fm(font());
        p.setPen(Qt::white);
        p.setFont(font());
        double y = pictureHeight() + nameSpacing;
        const double left = (width() - nameWidth()) / 2;
        for (const QString& line : nameLines()) {
            p.drawText(QRectF(left, y, nameWidth(), fm.lineSpacing()), Qt::AlignHCenter | Qt::AlignTop, line);
            y += fm.lineSpacing();
        }
    }

    MonitorRack::Tile tile_;
    double w_ = 0, h_ = 0, x_ = 0, W_ = 0;
    bool single_ = false;
};

} // namespace

bool MonitorRack::Tile::laptop() const { return platform().displays().isBuiltin(id()); }

// The height is taken as at least 1, so empty bounds do not divide by zero and end at 0.45. A
// display of 1920 by 1080 gives 1.78.
double MonitorRack::Tile::ratio() const
{
    return std::min(3.8, std::max(0.45, frame.width() / std::max(1.0, frame.height())));
}

// The initialiser runs on the first call only, and a failed load is remembered as well. The images
// must be registered before the resource path is opened.
const std::optional<QImage>& MonitorRack::art()
{
    static const std::optional<QImage> image = []() -> std::optional<QImage> {
        registerBundledImages();
        QImage loaded(QStringLiteral(":/Sunset.png"));
        if (loaded.isNull()) return std::nullopt;
        return loaded;
    }();
    return image;
}

std::vector<MonitorRack::Tile> MonitorRack::tiles(const std::vector<Monitor>& screens)
{
    std::vector<Tile> result;
    for (const Monitor& m : screens) result.push_back(Tile{m, platform().displays().bounds(m.id)});
    // Displays with the same centre, such as mirrored ones, compare equal; the stable sort keeps
    // them in the order of `screens`.
    std::stable_sort(result.begin(), result.end(), [](const Tile& a, const Tile& b) {
        if (a.frame.midX() != b.frame.midX()) return a.frame.midX() < b.frame.midX();
        return a.frame.midY() < b.frame.midY();
    });
    return result;
}

MonitorRack::Geometry MonitorRack::geometry(const std::vector<Tile>& tiles)
{
    Geometry g;
    double sum = 0;
    for (const Tile& t : tiles) sum += t.ratio();
    const double n = double(tiles.size());
    g.h = std::min(58.0, std::max(34.0, (rowWidth - gap * std::max(0.0, n - 1)) / std::max(1.0, sum)));
    g.W = sum * g.h;
    double before = 0;
    for (const Tile& t : tiles) {
        g.widths.push_back(t.ratio() * g.h);
        // Gaps are not counted, so the wallpaper continues on the next screen exactly where this
        // one stops.
        g.offsets.push_back(before * g.h);
        before += t.ratio();
    }
    return g;
}

MonitorRack::MonitorRack(Control& c, QWidget* parent) : ObservingView(parent), c_(c)
{
    setObjectName(QStringLiteral("MonitorRack"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(9, 9, 9, 9);
    column->setSpacing(4);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("모니터 선택"), this);
    title->setFont(sized(title->font(), 14, QFont::Bold));
    title->setFixedHeight(headingHeightOf(title->font()));
    header->addWidget(title);
    header->addStretch(1);

    auto* identify = new HeaderButton(Glyph::Number, QStringLiteral("식별"), this);
    identify->setObjectName(QStringLiteral("identify"));
    identify->setToolTip(QStringLiteral("모니터 식별"));
    connect(identify, &QAbstractButton::clicked, this, [this]() {
        std::vector<Monitor> ordered;
        // Read and ordered again at the click, so the displays are passed on in the left to right
        // order of the pictures.
        for (const Tile& t : tiles(c_.screens)) ordered.push_back(t.monitor);
        c_.identify(ordered);
    });
    header->addWidget(identify);

    auto* arrange = new HeaderButton(Glyph::Rectangles, QStringLiteral("위치 정렬"), this);
    arrange->setObjectName(QStringLiteral("arrange"));
    connect(arrange, &QAbstractButton::clicked, this, [this]() {
        c_.showLooks = false;
        c_.savedLook = std::nullopt;
        c_.deleting = std::nullopt;
        c_.chart = 0;
        c_.placementGeneration = QUuid::createUuid();
        // Set last, so that whatever reacts to `arranging` finds the values above already reset.
        c_.arranging = true;
    });
    header->addWidget(arrange);
    column->addLayout(header);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setAutoFillBackground(false);
    row_ = new QWidget(scroll_);
    row_->setAutoFillBackground(false);
    rowLayout_ = new QHBoxLayout(row_);
    rowLayout_->setContentsMargins(0, 0, 0, 0);
    rowLayout_->setSpacing(int(gap));
    // Keeps `row_` at the size its tiles ask for, even when that is wider than the viewport;
    // together with `setWidgetResizable(false)` this is what leaves something to scroll.
    rowLayout_->setSizeConstraint(QLayout::SetFixedSize);
    scroll_->setWidget(row_);
    column->addWidget(scroll_);

    observe(&c_, c_.screens, c_.selected);
    // Fills the row for the first time; `shownScreens_` is still empty, so the early return does
    // not apply.
    reread();
}

void MonitorRack::rebuildRow(const std::vector<Tile>& tiles)
{
    // `takeAt` hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted here.
    while (QLayoutItem* item = rowLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Tile& t : tiles) {
        auto* button = new RackTile(t, row_);
        // Copied for the handler, which outlives the vector that `t` refers to.
        const DisplayID id = t.id();
        connect(button, &QAbstractButton::clicked, this, [this, id]() {
            c_.showLooks = false;
            c_.listOpen = false;
            c_.select(id);
        });
        rowLayout_->addWidget(button, 0, Qt::AlignBottom);
    }
}

void MonitorRack::reread()
{
    // The tiles depend on the list of screens (written anew by every refresh, which display
    // changes cause) and on the selection only.
    if (shownScreens_ == c_.screens.generation() && shownSelected_ == c_.selected) return;
    shownScreens_ = c_.screens.generation();
    const std::vector<Tile> next = tiles(c_.screens);
    // Tiles are rebuilt only when the displays or their bounds change, so a click in
    // progress and the focus survive a mere change of selection.
    const bool same = next.size() == shown_.size() &&
                      std::equal(next.begin(), next.end(), shown_.begin(), [](const Tile& a, const Tile& b) {
                          return a.id() == b.id() && a.monitor.name == b.monitor.name && a.frame == b.frame;
                      });
    if (!same) rebuildRow(next);
    shown_ = next;
    // Laid out and painted again only when the tiles or the selection changed.
    if (same && shownSelected_ == c_.selected) return;
    shownSelected_ = c_.selected;

    const Geometry g = geometry(next);
    for (int i = 0; i < rowLayout_->count(); ++i) {
        // The cast holds because `rebuildRow` puts nothing but `RackTile` objects into this
        // layout. It adds them in the order of `next`, so position i in the layout matches index i
        // in the geometry.
        auto* tile = static_cast<RackTile*>(rowLayout_->itemAt(i)->widget());
        const std::size_t k = std::size_t(i);
        tile->configure(g.widths[k], g.h, g.offsets[k], g.W, next.size() == 1, next[k].id() == c_.selected);
    }
    // Applies the new size hints at once; `adjustSize` and `fitRow` read the row's size right
    // after and need the current one.
    rowLayout_->activate();
    row_->adjustSize();
    fitRow();
}

// The row is shown whole when it fits; otherwise it scrolls sideways with a little room
// below it.
void MonitorRack::fitRow()
{
    const QSize row = row_->sizeHint();
    // The 18 is the column's left and right margin of 9 each: a rack 318 wide leaves 300 for the
    // row.
    const int available = contentsRect().width() - 18;
    const bool fits = row.width() <= available;
    scroll_->setFixedHeight(row.height() + (fits ? 0 : 5));
}

void MonitorRack::resizeEvent(QResizeEvent* e)
{
    ObservingView::resizeEvent(e);
    // Whether the row fits depends on the rack's width, so the height is worked out again on each
    // resize.
    fitRow();
}

void MonitorRack::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a point inwards, so that the border, 1 wide and centred on its path, lies fully inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(white(0.17), 1));
    p.setBrush(white(0.035));
    p.drawRoundedRect(box, 10, 10);
}
