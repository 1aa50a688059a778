#pragma once

// A split on the simulated desktop with the manual clock: a standard 2560 × 1440 external
// display at the origin (the main display) and a HiDPI laptop panel of 2056 × 1329 points
// with a 38-point notch to its left, two windows on each; streams show a first frame at
// once. The controller is the program's one `Zones`; every test leaves it idle.

#include "SimFixture.h"

#include "core/Control.h"
#include "native/QV.h"
#include "platform/qt/Defaults.h"
#include "split/Zones.h"

#include <QLoggingCategory>
#include <QStringList>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class SplitTest : public SimTest {
protected:
    static constexpr DisplayID laptop = 1;
    static constexpr DisplayID external = 2;
    static constexpr quint32 releaseModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

    SplitTest();
    ~SplitTest() override;

    // The display `id` with one mode of `w` × `h` points at `scale`.
    SimDisplay& addDisplay(DisplayID id, double x, double w, double h, double scale, bool builtin);
    void addWindow(quint64 number, const Rect& frame);

    Zones& z() { return Zones::shared(); }
    // Starts a split of `display` at `percent` and runs the clock `seconds` on.
    void split(DisplayID display, int percent, double seconds = 8);
    // Runs the clock on in small steps, noting every status text shown on the way.
    void run(double seconds);
    // The status texts shown since the last `forget`, in order, repeats folded.
    QStringList statuses;
    void forget() { statuses.clear(); }
    QString lastStatus() const { return statuses.isEmpty() ? QString() : statuses.last(); }
    // The bounds of every display, by ID.
    std::map<DisplayID, Rect> arrangement() const;
    Rect frameOf(quint64 window) const;
    // The log lines of the category "Split" written since the test began.
    QStringList log() const;
    // The surfaces and covers on screen.
    int surfaces() const;

    std::unique_ptr<Control> c;
};
