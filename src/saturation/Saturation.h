#pragma once

// The per-display colour corrector for what gamma tables cannot do. On an ordinary display
// it applies the saturation factor to a live capture shown in a click-through overlay. On a
// streamed (Sidecar or AirPlay) display, where gamma tables have no effect, the whole
// adjustment vector (the tone) and the saturation go through a colour matrix the window
// server applies behind the overlay, or through a capture corrected with a colour cube, and
// the overlay shows a flat tint while neither is in effect. Everything the object has to
// tell the user goes into its own published texts `info` and `issue`.

#include "core/Observable.h"
#include "core/Published.h"
#include "core/Tables.h"
#include "platform/Capture.h"
#include "platform/ColorEffects.h"
#include "platform/ContentPicker.h"
#include "platform/ImagePipeline.h"
#include "platform/KeyMonitors.h"
#include "platform/DisplayTypes.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QUuid>
#include <array>
#include <optional>
#include <vector>

struct Screen;

class Saturation : public Observable {
    Q_OBJECT
public:
    // An idle object: value 1, no screen, empty texts, a neutral tone, the capture
    // permission as the system reports it and a fresh generation token. It follows the
    // application becoming active, screen changes and the displays going to sleep for its
    // whole life.
    Saturation();
    // Takes down what the object still shows on the desktop; it announces nothing.
    ~Saturation() override;

    // ---- state, in declaration order -------------------------------------------------
    Published<double> value{this, 1};                            // 1 unchanged, 0 grey
    Published<std::optional<DisplayID>> screen{this, std::nullopt}; // the display corrected
    Published<QString> info{this, QString()};                    // status line

private:
    std::optional<OverlayID> overlay;
    std::optional<CaptureID> stream;
    bool pending = false;                 // a capture start is under way
    std::optional<CaptureFilter> picked;  // the source chosen in the content-sharing picker
    std::optional<DisplayID> choosing;    // the picker is open for this display
    bool checking = false;                // a connection check runs
    bool confirmed = false;               // the last connection check found the display

public:
    Published<QString> issue{this, QString()};                   // problem line, streamed
    bool isSide = false;                  // streamed mode; never set back to false
    std::vector<double> tone = neutral;   // the vector applied on a streamed display
    Published<bool> permitted{this, preflight()};
    Published<bool> ready{this, false};   // a frame of the current capture was drawn

private:
    QByteArray lut;                       // the colour cube of `tone`
    ImagePipeline::Cube prepared;         // `lut` made ready for frames
    QUuid epoch = QUuid::createUuid();    // generation token of a capture start
    QImage last;                          // the last complete captured frame
    KeyMonitorID escape = 0;              // Escape pressed in another program
    KeyMonitorID local = 0;               // Escape pressed in this program
    bool outputSet = false;               // the display's output matrix holds our correction
    Rect covered;                         // the screen frame the correction was set up for
    PickerObserverID observer = 0;        // this object listens to the picker

public:
    // Starts, adjusts or ends the correction of display `id` at saturation `v`; with
    // `prepare` only the overlay is set up.
    void update(double v, DisplayID id, bool prepare = false);
    // The streamed-display entry: stores the tone, then updates, hides or stops.
    void setTone(const std::vector<double>& t, DisplayID id, bool active);
    // Ends everything; `value` goes back to 1. Safe on an idle object.
    void stop();
    // Stops the correction but keeps `value`, so recovery after wake can restart it.
    void suspendForSleep();
    // The screen parameters changed: the overlay follows its screen.
    void changed();
    // Re-reads the capture permission; a streamed correction restarts once it is granted.
    void checkAccess();

    // ---- the content-sharing picker and the connection check ----------------------------
    // Opens the system's picker in which the user hands display `id` over; the display
    // then gets the prepared, clear overlay. Does nothing while the picker is open or a
    // capture starts or shows frames.
    void choose(DisplayID id);
    // Ends an open choice with `message` as the status; the prepared overlay stays.
    void cancelChoice(const QString& message);
    // A source picked in the picker is being captured.
    bool isSharing() const { return picked.has_value(); }
    // Checks once whether the capture can see display `id`, and decides a correction
    // shown there again with the answer.
    void request(DisplayID id);

    // ---- the colour transforms of a streamed display -----------------------------------
    // A 4 x 5 colour matrix, row by row (red, green, blue, alpha; four weights and an
    // offset each): the straight line through the tone curve at mid grey with the curve's
    // slope there, after mixing each pixel with its luminance by `saturation`.
    static std::array<float, 20> matrix(const std::vector<double>& tone, double saturation);
    // The tone curve of each channel sampled at i / 32, i = 0 ... 32.
    static std::vector<std::vector<float>> table(const std::vector<double>& tone);
    // 33 x 33 x 33 entries of four native floats (red, green, blue, 1), red fastest.
    static QByteArray cube(const std::vector<double>& tone);
    // The flat translucent colour that reproduces the tone at mid grey; transparent when
    // the tone leaves mid grey as it is.
    static QColor tint(const std::vector<double>& tone);

private:
    friend struct SaturationProbe; // tests reach the picker and capture state through it

    void reposition();
    bool applyMatrix(OverlayID window);
    void startCapture(DisplayID id, const Screen& target);
    void openStream(const CaptureFilter& filter, const QUuid& token, const CaptureConfiguration& configuration);
    void started(const QUuid& token);
    void receive(CaptureID from, const CaptureFrame& frame);
    void draw(const QImage& frame);
    void removeMonitors();
    void endPicker();
    void picked_(const PickedContent& content, std::optional<CaptureID> stream);
    void resetOutput();
    void failure(const QString& message);
    void setAlpha(double alpha);
    void setBackground(const QColor& colour);
    static bool preflight();
};
