// Colour effects on X11: the output colour matrix ("CTM") and its record. There are no
// overlay windows here (see X11Desktop.h), so the overlay calls answer "none".

#include "X11DesktopState.h"


OverlayID X11Desktop::showOverlay(const Rect&) { return 0; }
quint64 X11Desktop::overlayWindow(OverlayID) const { return 0; }
Rect X11Desktop::overlayFrame(OverlayID) const { return Rect::null(); }
void X11Desktop::setOverlayFrame(OverlayID, const Rect&, bool) {}
void X11Desktop::setOverlayAlpha(OverlayID, double) {}
double X11Desktop::overlayAlpha(OverlayID) const { return 1; }
void X11Desktop::setOverlayBackground(OverlayID, const QColor&) {}
void X11Desktop::clearOverlayContents(OverlayID) {}
void X11Desktop::closeOverlay(OverlayID) {}
int X11Desktop::composite(OverlayID, const float*) { return 0; }
void X11Desktop::setOverlayContents(OverlayID, const QImage&) {}

namespace {
const QString ctmRecordName = QStringLiteral("_QUORVEL_CTM");
}

int X11Desktop::outputMatrix(DisplayID display, const float* matrix)
{
    const X11Layout* l = d_->current();
    const X11Layout::Output* o = l ? State::display(*l, display) : nullptr;
    const std::optional<std::vector<unsigned long>> live = o ? d_->x->readCtm(o->id) : std::nullopt;
    if (!live) return 0;
    auto ours = d_->ctmWritten.find(o->name);
    if (!matrix) return d_->putBackCtm(*o, *live) ? 1 : 0;

    const X11Ctm::Raw raw = X11Ctm::encode(matrix);
    // The matrix the output had before our first write is what goes back at the end.
    if (ours == d_->ctmWritten.end()) {
        const std::optional<X11Ctm::Raw> before = X11Ctm::fromItems(*live);
        ours = d_->ctmWritten.emplace(o->name, X11Ctm::Entry{o->name, before.value_or(X11Ctm::identity()), raw}).first;
    }
    ours->second.raw = raw;
    // The record goes out with the write, so that a kill right after it finds what to put back.
    d_->queueCtmRecord();
    const bool written = d_->x->writeCtm(o->id, X11Ctm::toItems(raw));
    if (!written) qCWarning(lcX11) << "cannot write the colour matrix of" << o->name;
    return written ? 1 : 0;
}

void X11Desktop::resetOutputMatrices()
{
    const X11Layout* l = d_->x ? d_->current() : nullptr;
    if (!l) return;
    const auto written = d_->ctmWritten;
    for (const auto& [name, entry] : written) {
        for (const X11Layout::Output& o : l->outputs)
            if (o.name == name) outputMatrix(DisplayID(o.id), nullptr);
    }
}

bool X11Desktop::State::putBackCtm(const X11Layout::Output& output, const std::vector<unsigned long>& live)
{
    auto ours = ctmWritten.find(output.name);
    if (ours == ctmWritten.end()) return true;
    const X11Ctm::Entry entry = ours->second;
    ctmWritten.erase(ours);
    // Only while the output still shows our matrix: one set since by someone else stays.
    bool good = true;
    if (X11Ctm::fromItems(live) == entry.raw) good = x->writeCtm(output.id, X11Ctm::toItems(entry.original));
    if (good) {
        x->setRootRecord(ctmRecordName, ctmRecord());
    } else {
        qCWarning(lcX11) << "cannot put back the colour matrix of" << output.name;
    }
    return good;
}

QByteArray X11Desktop::State::ctmRecord() const
{
    std::vector<X11Ctm::Entry> entries;
    for (const auto& [name, entry] : ctmWritten) entries.push_back(entry);
    return X11Ctm::writeRecord(entries);
}

void X11Desktop::State::queueCtmRecord()
{
    x->queueRootRecord(ctmRecordName, ctmRecord());
}

void X11Desktop::State::recoverCtm()
{
    const std::optional<QByteArray> record = x->rootRecord(ctmRecordName);
    if (!record) return;
    const X11Layout* l = current();
    for (const X11Ctm::Entry& e : X11Ctm::parseRecord(*record)) {
        for (const X11Layout::Output& o : l ? l->outputs : std::vector<X11Layout::Output>{}) {
            if (o.name != e.output) continue;
            const std::optional<std::vector<unsigned long>> items = x->readCtm(o.id);
            if (!items) continue;
            ctmWritten[o.name] = e;
            if (putBackCtm(o, *items)) qCInfo(lcX11) << "colour matrix of" << o.name << "checked after a previous run";
        }
    }
    ctmWritten.clear();
    x->setRootRecord(ctmRecordName, {});
}
