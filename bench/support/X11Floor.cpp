/*
 * Sends gamma ramps to one CRTC over a private Xlib connection. open resolves the output and
 * prepares both ramps and the record buffer, so a step only issues requests and waits for the
 * server. recordedStep queues the property change and then calls step, whose XSync covers both.
 * The destructor also cleans up when open gives up halfway.
 */
#include "X11Floor.h"

#include <QGuiApplication>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

struct X11Floor::Xlib {
    Display* dpy = nullptr;
    RRCrtc crtc = 0;
    Atom record = 0;
    XRRCrtcGamma* ramps[2] = {nullptr, nullptr};
};

std::unique_ptr<X11Floor> X11Floor::open(const QString& display, unsigned long output)
{
    std::unique_ptr<X11Floor> f(new X11Floor);
    f->x_ = std::make_unique<Xlib>();
    Xlib& x = *f->x_;
    x.dpy = XOpenDisplay(display.toLocal8Bit().constData());
    if (!x.dpy) return nullptr;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(x.dpy, DefaultRootWindow(x.dpy));
    XRROutputInfo* info = res ? XRRGetOutputInfo(x.dpy, res, RROutput(output)) : nullptr;
    x.crtc = info ? info->crtc : 0;
    if (info) XRRFreeOutputInfo(info);
    if (res) XRRFreeScreenResources(res);
    f->size_ = x.crtc ? XRRGetCrtcGammaSize(x.dpy, x.crtc) : 0;
    if (f->size_ < 2) return nullptr;
    for (int r = 0; r < 2; ++r) {
        x.ramps[r] = XRRAllocGamma(f->size_);
        for (int i = 0; i < f->size_; ++i) {
            // The second ramp is scaled by 0.9, so consecutive steps send different values: the
            // last entry is 65535 in one, 58981 in the other. Sizes below 2 were refused above,
            // which keeps the divisor nonzero.
            const auto v = static_cast<unsigned short>(65535.0 * i / (f->size_ - 1) * (r ? 0.9 : 1.0));
            x.ramps[r]->red[i] = x.ramps[r]->green[i] = x.ramps[r]->blue[i] = v;
        }
    }
    // "QVK1", n, two vectors of 17 doubles, three tables of n floats.
    f->record_.assign(4 + 8 + 2 * 17 * 8 + 3 * std::size_t(f->size_) * 4, 0);
    return f;
}

X11Floor::~X11Floor()
{
    if (!x_) return;
    for (XRRCrtcGamma* g : x_->ramps)
        if (g) XRRFreeGamma(g);
    // A root window property outlives the connection that set it, so it is deleted before the
    // close. The atom is still 0 if recordedStep never ran.
    if (x_->dpy && x_->record) XDeleteProperty(x_->dpy, DefaultRootWindow(x_->dpy), x_->record);
    if (x_->dpy) XCloseDisplay(x_->dpy);
}

void X11Floor::step()
{
    XRRSetCrtcGamma(x_->dpy, x_->crtc, x_->ramps[turn_++ % 2]);
    XSync(x_->dpy, False);
}

void X11Floor::recordedStep()
{
    Display* dpy = x_->dpy;
    if (!x_->record) x_->record = XInternAtom(dpy, "_QUORVEL_BENCH_RECORD", False);
    // Offset 12 skips the 4-byte tag and the 8-byte count.
    record_[12] = static_cast<unsigned char>(turn_); // the newest vector's first byte
    XChangeProperty(dpy, DefaultRootWindow(dpy), x_->record, XA_CARDINAL, 8, PropModeReplace, record_.data(),
                    int(record_.size()));
    step();
}

bool waitForQtConnection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return false;
    XSync(x11->display(), False);
    return true;
}
