/*
 * Shows the displays as scaled tiles and as a list, and turns tile drags into moves of the real
 * arrangement. Focus and the running drag offset live in the model, and the canvas derives tile
 * positions from them at each layout. A press is hit-tested by the canvas, which reports
 * translations to dragChanged() and, on release, to dragEnded(); there they are divided by the
 * canvas scale and go to the model to be moved and saved. reread() brings rows, info line and
 * tiles up to date with the control, the model and the split zones, and does nothing until the
 * constructor has finished its setup.
 */
#include "ArrangeView.h"

#include "core/Control.h"
#include "panel/Brand.h"
#include "placement/InactiveDisplayHatch.h"
#include "placement/Layout.h"
#include "platform/Platform.h"
#include "split/Zones.h"
#include "panel/PixelFont.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString inactiveText = QStringLiteral("비활성화 중");
// reread() compares the model's info with this whole text to pick the larger white style, so the
// wording here and the one the model sets must stay the same.
const QString savedText = QStringLiteral("배치를 저장했습니다.");

QColor secondary() { return QColor::fromRgbF(1, 1, 1, 0.6f); }
QColor grey(double alpha) { return QColor::fromRgbF(0.557f, 0.557f, 0.576f, float(alpha)); }

// Changes the one role on a copy of the widget's palette. It is written for all colour groups, so
// a label in a disabled row keeps the colour given here.
void setColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

// The back button: a chevron in the accent colour and the text, 5 points apart.
class BackButton : public QAbstractButton {
public:
    explicit BackButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("돌아가기"));
        setFont(sized(font(), 13, QFont::Normal));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF fm(font());
        // The chevron takes 8 and the gap 5, which is the 13 where paintEvent() starts the text. A
        // text 48.3 wide gives 62 after rounding up, then 64 with the slack.
        return QSize(int(std::ceil(8 + 5 + fm.horizontalAdvance(text()))) + 2, int(std::ceil(fm.height())) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(isDown() ? 0.6 : 1);
        const double mid = height() / 2.0;
        QPen pen(brand(), 1.8);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(6, mid - 5), QPointF(1.5, mid), QPointF(6, mid + 5)}));
        p.setPen(Qt::white);
        p.setFont(font());
        p.drawText(QRectF(13, 0, width() - 13, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

} // namespace

// One row of the display list: number and name on the left, origin on the right.
class ArrangeRow : public QAbstractButton {
public:
    ArrangeRow(DisplayID id, QWidget* parent) : QAbstractButton(parent), id(id)
    {
        setObjectName(QStringLiteral("row-") + QString::number(id));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        title = new QLabel(this);
        title->setObjectName(QStringLiteral("title"));
        title->setFont(sized(title->font(), 13, QFont::Normal));
        origin = new QLabel(this);
        origin->setObjectName(QStringLiteral("origin"));
        origin->setFont(sized(origin->font(), 10, QFont::Normal));
        for (QLabel* l : {title, origin}) {
            // Clicks on the labels must fall through to the row, which is the button.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            l->setForegroundRole(QPalette::WindowText); // not the button's text role
            l->setTextFormat(Qt::PlainText);
        }
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(origin);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

    // updateRows() compares this with the screen list to decide whether the rows can stay.
    const DisplayID id;
    QLabel* title = nullptr;
    QLabel* origin = nullptr;

protected:
    // The base class leaves painting pure virtual, so it has to be defined; the two labels draw
    // all there is to see.
    void paintEvent(QPaintEvent*) override {}
};

// One display on the canvas. The canvas places it and handles the pointer; the tile only
// draws itself and carries the display's accessibility texts.
class ArrangeTile : public QWidget {
public:
    ArrangeTile(DisplayID id, QWidget* parent) : QWidget(parent), id(id)
    {
        // The pointer passes through to the canvas, whose own hit test uses the exact rectangles
        // and not the slightly larger widgets.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    void configure(int number, const QString& name, bool focused, bool inactive)
    {
        number_ = number;
        focused_ = focused;
        inactive_ = inactive;
        // An inactive display is announced as number 0 whatever `number` says, in step with the 0
        // that drawInactive() paints.
        setAccessibleName(inactive ? QStringLiteral("0번 ") + name + QStringLiteral(", ") + inactiveText
                                   : QString::number(number) + QStringLiteral("번 ") + name);
        setAccessibleDescription(inactive ? QStringLiteral("분할을 해제하면 다시 사용할 수 있습니다.") : QString());
        update();
    }

    // Puts the tile at `exact` in canvas coordinates, with room for its outline.
    void place(const QRectF& exact)
    {
        exact_ = exact;
        // The outline is 2 wide and centred on the tile's edge, so 1 of it lies outside; 1.5 also
        // leaves room for the smoothed edge. The result is rounded outwards to whole pixels: a
        // tile from 10.3 to 60.3 gets a widget from 8 to 62, while `exact_` keeps the fractions
        // for painting.
        setGeometry(exact.adjusted(-1.5, -1.5, 1.5, 1.5).toAlignedRect());
        update();
    }

    const DisplayID id;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget has room around the exact tile for the outline stroked on its edge.
        const QRectF tile = exact_.translated(-QPointF(pos()));
        QPainterPath face;
        face.addRoundedRect(tile, 6, 6);
        p.fillPath(face, focused_ ? QColor::fromRgbF(brand().redF(), brand().greenF(), brand().blueF(), 0.8f)
                                  : grey(0.25));
        p.setPen(QPen(focused_ ? brand() : grey(1), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(face);
        if (inactive_) drawInactive(p, tile);
        else drawNumber(p, tile);
    }

private:
    void drawNumber(QPainter& p, const QRectF& tile)
    {
        p.setPen(Qt::white);
        p.setFont(sized(font(), 13, QFont::Bold));
        p.drawText(tile, Qt::AlignCenter, QString::number(number_));
    }

    void drawInactive(QPainter& p, const QRectF& tile)
    {
        InactiveDisplayHatch::draw(p, tile);
        QFont zero = sized(font(), 13, QFont::Bold);
        zero.setStyleHint(QFont::Monospace);
        zero.setFamily(QStringLiteral("monospace"));
        QFont label = sized(font(), 10, QFont::DemiBold);
        // The label keeps to one line, shrinking to 65 % before it is cut.
        const double room = std::max(0.0, tile.width() - 8);
        const double natural = QFontMetricsF(label).horizontalAdvance(inactiveText);
        // With 60 needed and 45 of room the factor is 0.75, and 7.5 is cut to 7 px. With 20 of
        // room the factor stops at 0.65, so 6 px, and the elision below does the rest.
        if (natural > room && natural > 0) label.setPixelSize(std::max(1, int(10 * std::max(0.65, room / natural))));
        const QFontMetricsF zm(zero), lm(label);
        const QString text = lm.elidedText(inactiveText, Qt::ElideRight, room);
        // The 8 matches what was taken off the tile's width for `room`, so a label that fills the
        // room gives a plate about as wide as the tile.
        const double w = std::max(zm.horizontalAdvance(QStringLiteral("0")), lm.horizontalAdvance(text)) + 8;
        // From top to bottom: 2 of padding, the zero, a gap of 2, the label and 2 of padding. The
        // text rectangles below use the same offsets and must change together with this sum.
        const double h = zm.height() + 2 + lm.height() + 4;
        const QRectF plate(tile.center().x() - w / 2, tile.center().y() - h / 2, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.72f));
        // Half the shorter side as radius gives the plate fully round ends.
        p.drawRoundedRect(plate, std::min(w, h) / 2, std::min(w, h) / 2);
        p.setPen(Qt::white);
        p.setFont(zero);
        p.drawText(QRectF(plate.left(), plate.top() + 2, w, zm.height()), Qt::AlignCenter, QStringLiteral("0"));
        p.setFont(label);
        p.drawText(QRectF(plate.left(), plate.top() + 2 + zm.height() + 2, w, lm.height()), Qt::AlignCenter, text);
    }

    QRectF exact_;
    int number_ = 0;
    bool focused_ = false;
    bool inactive_ = false;
};

// The scaled picture of the arrangement; each tile follows the pointer while dragged.
class ArrangeCanvas : public QWidget {
public:
    explicit ArrangeCanvas(ArrangeView& view) : QWidget(&view), view_(view)
    {
        setObjectName(QStringLiteral("ArrangeCanvas"));
        setFixedHeight(int(ArrangeView::canvasHeight));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Worked out anew at each call from the model's frames, without the drag offset, so dragging a
    // tile outwards does not shrink the picture under the pointer.
    ArrangeView::CanvasGeometry geometry() const
    {
        return ArrangeView::canvasGeometry(view_.model().frames, Size{double(width()), double(height())});
    }

    // The tiles in drawing order (the focused one last, on top), with their drag offset.
    std::vector<std::pair<DisplayID, QRectF>> placedTiles(const ArrangeView::CanvasGeometry& g) const
    {
        std::vector<std::pair<DisplayID, QRectF>> result;
        std::optional<std::pair<DisplayID, QRectF>> top;
        const Size drag = view_.model().drag;
        for (const Monitor& m : view_.c_.screens.get()) {
            const auto found = g.tiles.find(m.id);
            // A screen without a tile is passed over: the model may have no frame for it, or the
            // canvas may be too small for a scale.
            if (found == g.tiles.end()) continue;
            // The drag offset goes to the focused tile alone, which is why dragChanged() sets the
            // focus together with the drag. An inactive display does not count as focused and so
            // stays in place.
            if (view_.isFocused(m.id)) top = {m.id, found->second.translated(drag.width, drag.height)};
            else result.emplace_back(m.id, found->second);
        }
        if (top) result.push_back(*top);
        return result;
    }

    // Places, raises and updates one tile widget per display that has a frame.
    void layoutTiles()
    {
        const ArrangeView::CanvasGeometry g = geometry();
        std::vector<DisplayID> ids;
        for (const Monitor& m : view_.c_.screens.get()) ids.push_back(m.id);
        const std::map<DisplayID, int> numbers = Layout::numbering(ids, view_.inactive());
        // Tiles are reused by display id. Each one taken over leaves `kept`, so what remains there
        // after the loop belongs to displays that no longer have a tile and is deleted.
        std::map<DisplayID, ArrangeTile*> kept;
        for (ArrangeTile* t : tiles_) kept[t->id] = t;
        std::vector<ArrangeTile*> next;
        for (const auto& [id, rect] : placedTiles(g)) {
            ArrangeTile* tile = kept.count(id) ? kept[id] : new ArrangeTile(id, this);
            kept.erase(id);
            QString name;
            for (const Monitor& m : view_.c_.screens.get())
                if (m.id == id) name = m.name;
            // A display that the numbering leaves out shows 0.
            tile->configure(numbers.count(id) ? numbers.at(id) : 0, name, view_.isFocused(id), view_.isInactive(id));
            tile->place(rect);
            tile->show();
            // Raising in list order makes the stacking equal to the order of placedTiles(), on
            // which the hit test in mousePressEvent() relies.
            tile->raise();
            next.push_back(tile);
        }
        for (auto& [id, tile] : kept) delete tile;
        tiles_ = next;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(background, QColor::fromRgbF(0, 0, 0, 0.24f));
    }
    // The height is fixed, but a new width can change the scale and moves the centre, so every
    // tile is placed again.
    void resizeEvent(QResizeEvent*) override { layoutTiles(); }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        const ArrangeView::CanvasGeometry g = geometry();
        const auto tiles = placedTiles(g);
        // The tile drawn on top wins.
        for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
            if (!it->second.contains(e->position())) continue;
            pressed_ = it->first;
            // Global coordinates keep the translation right even if the canvas itself moves under
            // the pointer.
            start_ = e->globalPosition();
            // The scale is held from the press on, so a canvas resized during the drag does not
            // change how the translation is converted at the end.
            scale_ = g.scale;
            // An empty translation focuses and raises the tile at the press, before any movement.
            // For an inactive display dragChanged() and dragEnded() return at once, so its press
            // has no effect.
            view_.dragChanged(*pressed_, Size{});
            break;
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!pressed_) return;
        const QPointF t = e->globalPosition() - start_;
        view_.dragChanged(*pressed_, Size{t.x(), t.y()});
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // Releasing another button does not end a drag with the left one.
        if (!pressed_ || e->button() != Qt::LeftButton) return;
        const DisplayID id = *pressed_;
        // The press is over before the view acts on it; the id was copied first because this
        // clears it.
        pressed_.reset();
        const QPointF t = e->globalPosition() - start_;
        view_.dragEnded(id, Size{t.x(), t.y()}, scale_);
    }

private:
    ArrangeView& view_;
    std::vector<ArrangeTile*> tiles_;
    std::optional<DisplayID> pressed_;
    QPointF start_;
    double scale_ = 1;
};

// Fits the union of all frames into the canvas, centred and in proportion, and gives each display
// a rectangle there. Without frames the result has no tiles and the default scale.
ArrangeView::CanvasGeometry ArrangeView::canvasGeometry(const Arrangement& frames, Size canvas)
{
    CanvasGeometry g;
    for (const auto& [id, rect] : frames) g.bounds = g.bounds.united(rect);
    if (g.bounds.isNull()) return g;
    // The margins are 14 at each side and 17 above and below, and the tighter direction decides.
    // Two 1920 by 1080 displays side by side on a 324 by 210 canvas give min(296 / 3840, 176 /
    // 1080), about 0.077.
    g.scale = std::min((canvas.width - 28) / g.bounds.width(), (canvas.height - 34) / g.bounds.height());
    // A canvas no larger than its margins leaves no scale to draw or drag by: no tiles then,
    // rather than tiles at negative sizes or infinite positions.
    if (!(g.scale > 0) || !std::isfinite(g.scale)) {
        g.scale = 0;
        return g;
    }
    for (const auto& [id, f] : frames) {
        // The 4 taken off leaves a gap between adjoining displays, and 8 is the least size that
        // can still be seen and grabbed. In the example above each tile is 148 - 4 = 144 wide.
        const double w = std::max(8.0, f.width() * g.scale - 4);
        const double h = std::max(8.0, f.height() * g.scale - 4);
        // Placing by centres keeps the picture centred wherever the origin lies, and trims or
        // enlarges a tile evenly on both sides. The left display of the example has its middle at
        // 162 - 960 * 0.077, about 88, the right one at 236.
        const double cx = canvas.width / 2 + (f.midX() - g.bounds.midX()) * g.scale;
        const double cy = canvas.height / 2 + (f.midY() - g.bounds.midY()) * g.scale;
        g.tiles[id] = QRectF(cx - w / 2, cy - h / 2, w, h);
    }
    return g;
}

ArrangeView::ArrangeView(Control& c, std::unique_ptr<Layout> model, QWidget* parent)
    : ObservingView(parent), c_(c), model_(model ? std::move(model) : std::make_unique<Layout>())
{
    setObjectName(QStringLiteral("ArrangeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(15);

    auto* header = new QHBoxLayout();
    header->setContentsMargins(12, 11, 12, 0);
    auto* title = new QLabel(QStringLiteral("모니터 위치 정렬"), this);
    title->setFont(sized(title->font(), 14, QFont::Bold));
    header->addWidget(title);
    header->addStretch(1);
    auto* back = new BackButton(this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this]() { c_.arranging = false; });
    header->addWidget(back);
    column->addLayout(header);

    canvas_ = new ArrangeCanvas(*this);
    column->addWidget(canvas_);

    // The rows have a layout of their own, so updateRows() can replace them without disturbing
    // what stands below.
    list_ = new QVBoxLayout();
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
    column->addLayout(list_);

    auto* caption = new QLabel(QStringLiteral("주 화면 기준 좌표 · 오른쪽 +X, 아래 +Y"), this);
    caption->setFont(sized(caption->font(), 10, QFont::Normal));
    setColour(caption, secondary());
    column->addWidget(caption, 0, Qt::AlignHCenter);

    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("info"));
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignHCenter);
    // The info is shown literally, even if it contains something that looks like markup.
    info_->setTextFormat(Qt::PlainText);
    column->addWidget(info_);
    column->addStretch(1);

    observe(&c_);
    observe(model_.get());
    observe(&Zones::shared());
    connect(&platform().events(), &Events::screenParametersChanged, this, &ArrangeView::screenParametersChanged);

    // Coming on screen: the live arrangement, the selected display focused when it has a
    // tile, and never the inactive display.
    model_->reload();
    // Needs the frames just reloaded; a selected display without a frame leaves the model's own
    // focus in place.
    if (model_->frames->count(c_.selected)) model_->focus = c_.selected.get();
    // This and `lastIds_` are filled before the first reread(), which would otherwise take the
    // initial state for a change and reload the model again.
    lastInactive_ = inactive();
    repairFocus();
    for (const Monitor& m : c_.screens.get()) lastIds_.push_back(m.id);
    // Opens the gate in reread(); a call before this point would work on a half-built state.
    started_ = true;
    reread();
}

// Defined here because the header only declares Layout, and deleting the owned model needs its
// full type.
ArrangeView::~ArrangeView() = default;

std::optional<DisplayID> ArrangeView::inactive() const { return Zones::shared().inactiveArrangementDisplay(); }

bool ArrangeView::isInactive(DisplayID id) const
{
    const std::optional<DisplayID> hidden = inactive();
    return hidden && *hidden == id;
}

// Checks for the inactive display as well, so it is not highlighted or dragged even while the
// model's focus still points to it.
bool ArrangeView::isFocused(DisplayID id) const { return model_->focus == id && !isInactive(id); }

// Acts only when the focus lies on the inactive display. The selected display takes over if it has
// a frame and is not the inactive one itself; otherwise the main display does. With 2 inactive,
// focused and selected, the focus goes to the main display.
void ArrangeView::repairFocus()
{
    const std::optional<DisplayID> hidden = inactive();
    if (!hidden || model_->focus != *hidden) return;
    const DisplayID selected = c_.selected;
    if (model_->frames->count(selected) && selected != *hidden) model_->focus = selected;
    else model_->focus = platform().displays().mainDisplayID();
}

void ArrangeView::screenParametersChanged()
{
    // A change during a drag, or one the model already shows, leaves the canvas alone.
    const Size drag = model_->drag;
    if (drag.width != 0 || drag.height != 0) return;
    // Compares the system's arrangement with the model's, so a notice that brings nothing new
    // causes no reload.
    if (Layout::live() == model_->frames.get()) return;
    model_->reload();
    repairFocus();
}

// Called with the whole translation since the press, not the step since the last call, so the
// offset is replaced and not added up.
void ArrangeView::dragChanged(DisplayID id, Size translation)
{
    if (isInactive(id)) return;
    model_->focus = id;
    model_->drag = translation;
    canvas_->layoutTiles();
}

void ArrangeView::dragEnded(DisplayID id, Size translation, double scale)
{
    if (isInactive(id)) return;
    // Selecting comes before the distance check, so a plain click on a tile selects its display
    // too.
    if (c_.selected != id) c_.select(id);
    // The tile goes back to its place in the model before the move is tried, so a drag that leads
    // to no move leaves nothing displaced. It also lets screenParametersChanged() act again.
    model_->drag = Size{};
    canvas_->layoutTiles();
    // Up to 2 canvas points count as a click: (1, 1) is 1.41 and moves nothing, (2, 1) is 2.24 and
    // does.
    if (std::hypot(translation.width, translation.height) <= 2) return;
    if (!(scale > 0) || !std::isfinite(scale)) return; // no scale to turn the drag into points
    // Dividing by the scale turns canvas points into display points: (30, -12) at a scale of 0.1
    // becomes (300, -120).
    model_->move(id, Size{translation.width / scale, translation.height / scale});
    model_->savePosition(c_);
}

void ArrangeView::reread()
{
    if (!started_) return;
    const std::optional<DisplayID> hidden = inactive();
    // The new value is stored before the repair, so a reread() caused by the focus change finds
    // nothing left to do here. The same holds for the ids below.
    if (hidden != lastInactive_) {
        lastInactive_ = hidden;
        repairFocus();
    }
    std::vector<DisplayID> ids;
    for (const Monitor& m : c_.screens.get()) ids.push_back(m.id);
    // The lists are compared in order, so displays that merely change places also lead to a
    // reload.
    if (ids != lastIds_) {
        lastIds_ = ids;
        model_->reload();
        repairFocus();
    }
    updateRows();

    const QString info = model_->info;
    info_->setText(info);
    if (info == savedText) {
        info_->setFont(sized(info_->font(), 14, QFont::Medium));
        setColour(info_, Qt::white);
    } else {
        info_->setFont(sized(info_->font(), 12, QFont::Normal));
        setColour(info_, secondary());
    }
    // Comes last, so the tiles show the frames and the focus as reloaded and repaired above.
    canvas_->layoutTiles();
}

void ArrangeView::updateRows()
{
    const std::vector<Monitor>& screens = c_.screens.get();
    // Rows are built again only if the displays or their order differ; otherwise the same widgets
    // get new texts and colours. The size check comes first and keeps the index in the loop within
    // both lists.
    bool same = rows_.size() == screens.size();
    for (std::size_t i = 0; same && i < screens.size(); ++i) same = rows_[i]->id == screens[i].id;
    if (!same) {
        for (ArrangeRow* row : rows_) delete row;
        rows_.clear();
        for (const Monitor& m : screens) {
            auto* row = new ArrangeRow(m.id, this);
            // The click handler needs a copy of the id, since `m` refers into a list that may have
            // changed by the time of the click.
            const DisplayID id = m.id;
            connect(row, &QAbstractButton::clicked, this, [this, id]() {
                model_->focus = id;
                c_.select(id);
            });
            list_->addWidget(row);
            rows_.push_back(row);
        }
    }

    std::vector<DisplayID> ids;
    for (const Monitor& m : screens) ids.push_back(m.id);
    // The same numbering as in layoutTiles(), so a row and its tile carry the same number.
    const std::map<DisplayID, int> numbers = Layout::numbering(ids, inactive());
    const Arrangement& frames = model_->frames;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const Monitor& m = screens[i];
        ArrangeRow* row = rows_[i];
        const int number = numbers.count(m.id) ? numbers.at(m.id) : 0;
        row->title->setText(QString::number(number) + QStringLiteral("   ") + m.name);
        const auto frame = frames.find(m.id);
        // Being inactive takes precedence over the origin, even when the display has a frame.
        // Origins are cut to whole numbers towards zero, so 1279.5 shows as 1279; without a frame
        // the field stays empty.
        if (isInactive(m.id)) row->origin->setText(inactiveText);
        else if (frame != frames.end())
            row->origin->setText(QString::number(qint64(frame->second.minX())) + QStringLiteral(", ") +
                                 QString::number(qint64(frame->second.minY())));
        else row->origin->setText(QString());
        const QColor colour = isFocused(m.id) ? brand() : secondary();
        setColour(row->title, colour);
        setColour(row->origin, colour);
        // A disabled button sends no clicks, which keeps the inactive display from being focused
        // or selected through the list.
        row->setEnabled(!isInactive(m.id));
        row->setAccessibleName(row->title->text());
    }
}
