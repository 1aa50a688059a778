#pragma once

// The RandR state of an X screen in plain types: the screen size, the outputs (connectors),
// the CRTCs (scan-out engines) and the modes, as the server reports them. The same record
// describes a configuration to apply: the screen size, every CRTC's setting and the primary
// output. Coordinates are root-window pixels (origin top-left, y down, never negative).

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

struct X11Layout {
    using Xid = unsigned long;

    struct Mode {
        Xid id = 0;
        quint32 width = 0;
        quint32 height = 0;
        double refreshRate = 0; // the vertical refresh in Hz, 0 when the timings give none
        QString name;
    };

    struct Output {
        Xid id = 0;
        QString name;          // the connector name, "DUMMY0", "eDP-1"
        bool connected = false;
        Xid crtc = 0;          // the CRTC driving it, 0 for none
        std::vector<Xid> crtcs; // the CRTCs that can drive it
        std::vector<Xid> modes; // the modes it offers, preferred first
        QByteArray edid;       // empty when the output publishes none
        QString connectorType; // the "ConnectorType" property, e.g. "Panel"; empty when absent
    };

    struct Crtc {
        Xid id = 0;
        int x = 0;
        int y = 0;
        quint32 width = 0;     // the scanned-out size on the root window, rotation applied
        quint32 height = 0;
        Xid mode = 0;          // 0: the CRTC is off
        quint16 rotation = 1;  // RandR rotation and reflection bits; 1 = normal
        std::vector<Xid> outputs;

        bool isOn() const { return mode != 0 && !outputs.empty(); }
        friend bool operator==(const Crtc&, const Crtc&) = default;
    };

    int width = 0;             // the screen (root window) size in pixels
    int height = 0;
    int widthMM = 0;           // its physical size as reported to clients
    int heightMM = 0;
    Xid primary = 0;           // the primary output, 0 for none
    std::vector<Output> outputs; // in the server's order
    std::vector<Crtc> crtcs;
    std::vector<Mode> modes;

    const Output* output(Xid id) const;
    const Crtc* crtc(Xid id) const;
    Crtc* crtc(Xid id);
    const Mode* mode(Xid id) const;
    // The CRTC that drives `output` with a mode, or none.
    const Crtc* activeCrtcOf(Xid output) const;
    // The main display's output: the primary output when it is on, else the connected
    // output shown at the root origin, else the first connected output that is on; 0 when
    // none is on.
    Xid mainOutput() const;
    // The size a CRTC shows on the root window with `mode` and `rotation`: a quarter turn
    // swaps width and height.
    static std::pair<quint32, quint32> scannedSize(const Mode& mode, quint16 rotation);
};
