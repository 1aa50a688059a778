/*
 * Builds a simulated desk, lets tests split it under a hand-turned clock, and reads back displays,
 * windows, surfaces, status texts and log lines. The constructor fills `sim` before it creates
 * `Control`; tests then call `split`, which passes the choice to the shared `Zones` and hands over
 * to `run`. `run` advances time in small steps and samples the status after each. Because `Zones`
 * and the Qt message handler outlive a test, the destructor ends the split and gives the handler
 * back.
 */
#include "SplitScene.h"

#include "split/ZoneSurface.h"
#include "platform/sim/SimArrangement.h"

#include <QApplication>
#include <QWidget>

namespace {
QStringList* captured = nullptr;
QtMessageHandler previous = nullptr;

void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (captured && context.category && QByteArray(context.category).endsWith(".Split")) captured->append(message);
    // Anything but a fatal message stops here, so test output stays quiet.
    if (previous && type == QtFatalMsg) previous(type, context, message);
}
} // namespace

SplitTest::SplitTest()
{
    Defaults::forgetLoadedDomainsForTesting();
    captured = new QStringList();
    previous = qInstallMessageHandler(record);
    QLoggingCategory::setFilterRules(QStringLiteral("app.quorvel.Varnetide.Split.info=true"));

    sim.displays.clear();
    addDisplay(external, 0, 2560, 1440, 1, false).name = QStringLiteral("Studio 27");
    SimDisplay& panel = addDisplay(laptop, -2056, 2056, 1329, 2, true);
    panel.name = QStringLiteral("Built-in Retina Display");
    panel.safeAreaTop = 38;
    sim.apps = {SimApp{200, QStringLiteral("Editor"), ActivationPolicy::Regular}};
    addWindow(1, Rect(100, 100, 800, 600));   // centre 500: the left half at 70 percent
    addWindow(2, Rect(1900, 200, 500, 400));  // centre 2150: the right half
    addWindow(3, Rect(-1900, 200, 600, 500)); // on the laptop panel
    sim.capture.firstFrame = QColor(40, 90, 160);
    sim.windowsFollowDisplays = true;
    sim.postScreenChange();
    clock.runPending();
    c = std::make_unique<Control>(*Defaults::suite(QStringLiteral("SplitTest")));
    c->refresh();
    c->selected = external;
    z().divider = true;
    z().laptopRoomy = false;
}

SplitTest::~SplitTest()
{
    // The split ends while `c`, which it was started with, still exists; the handler is put back
    // before the list it appends to is deleted.
    z().end();
    z().terminate(0);
    QVEndZones();
    c.reset();
    qInstallMessageHandler(previous);
    delete captured;
    captured = nullptr;
    Defaults::forgetLoadedDomainsForTesting();
}

// The result refers to the element inside `sim.displays`, so finish with it before adding another
// display, which may move it.
SimDisplay& SplitTest::addDisplay(DisplayID id, double x, double w, double h, double scale, bool builtin)
{
    SimDisplay d;
    d.id = id;
    d.builtin = builtin;
    d.origin = Point{x, 0};
    d.mode = DisplayMode{qint32(id * 10), std::size_t(w), std::size_t(h), std::size_t(w * scale),
                         std::size_t(h * scale), 60};
    d.modes = {d.mode};
    d.backingScale = scale;
    d.uuid = QUuid::createUuid();
    sim.displays.push_back(d);
    sim.resetGamma(id);
    return sim.displays.back();
}

void SplitTest::addWindow(quint64 number, const Rect& frame)
{
    SimWindow w;
    w.number = number;
    w.pid = 200;
    w.frame = frame;
    sim.windows.push_back(w);
}

void SplitTest::split(DisplayID display, int percent, double seconds)
{
    c->selected = display;
    z().choose(*c, percent);
    run(seconds);
}

void SplitTest::run(double seconds)
{
    const double end = clock.now() + seconds;
    auto note = [this]() {
        const QString s = c->status;
        if (!s.isEmpty() && (statuses.isEmpty() || statuses.last() != s)) statuses.append(s);
    };
    note();
    // Steps are 0.01 s, with a shorter last one to land on `end`. The 1e-9 margin keeps rounding
    // in the summed steps from adding a sliver of a step. A status set and replaced within one
    // step is not noted.
    while (clock.now() < end - 1e-9) {
        clock.advance(std::min(0.01, end - clock.now()));
        note();
    }
}

std::map<DisplayID, Rect> SplitTest::arrangement() const
{
    std::map<DisplayID, Rect> out;
    for (const SimDisplay& d : sim.displays) out[d.id] = d.bounds();
    return out;
}

Rect SplitTest::frameOf(quint64 window) const
{
    for (const SimWindow& w : sim.windows)
        if (w.number == window) return w.frame;
    return Rect::null();
}

QStringList SplitTest::log() const { return captured ? *captured : QStringList(); }

int SplitTest::surfaces() const
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ZoneSurface*>(w) && w->isVisible()) ++n;
    return n;
}
