/*
 * Reads back the gamma ramps of several CRTCs over a private Xlib connection. open resolves the
 * outputs to CRTCs once, so step spends its time on the ramp requests alone.
 */
#include "X11ReadFloor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

struct X11ReadFloor::Xlib {
    Display* dpy = nullptr;
    std::vector<RRCrtc> crtcs;
};

std::unique_ptr<X11ReadFloor> X11ReadFloor::open(const QString& display, const std::vector<unsigned long>& outputs)
{
    std::unique_ptr<X11ReadFloor> f(new X11ReadFloor);
    f->x_ = std::make_unique<Xlib>();
    Xlib& x = *f->x_;
    x.dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x.dpy) return nullptr;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(x.dpy, DefaultRootWindow(x.dpy));
    if (!res) return nullptr;
    for (unsigned long output : outputs) {
        XRROutputInfo* info = XRRGetOutputInfo(x.dpy, res, RROutput(output));
        const RRCrtc crtc = info ? info->crtc : 0;
        if (info) XRRFreeOutputInfo(info);
        // One output without a CRTC or a usable ramp fails the whole open; destroying f then
        // closes the connection.
        if (!crtc || XRRGetCrtcGammaSize(x.dpy, crtc) < 2) {
            XRRFreeScreenResources(res);
            return nullptr;
        }
        x.crtcs.push_back(crtc);
    }
    XRRFreeScreenResources(res);
    return f;
}

X11ReadFloor::~X11ReadFloor()
{
    if (x_ && x_->dpy) XCloseDisplay(x_->dpy);
}

bool X11ReadFloor::step()
{
    bool all = true;
    for (RRCrtc crtc : x_->crtcs) {
        // The read comes before the test of all, so one failure doesn't keep the remaining CRTCs
        // from being read.
        XRRCrtcGamma* g = XRRGetCrtcGamma(x_->dpy, crtc);
        all = all && g && g->size > 0;
        if (g) XRRFreeGamma(g);
    }
    return all;
}
