// Colour effects on X11: the output colour matrix ("CTM") and its record. There are no
// overlay windows here (see X11Desktop.h), so the overlay calls answer "none".

#include "X11DesktopState.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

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

QString X11Desktop::outputMatrixRecord(const QString& displayName)
{
    QString name = displayName.isEmpty() ? qEnvironmentVariable("DISPLAY") : displayName;
    for (QChar& c : name)
        if (!c.isLetterOrNumber()) c = QLatin1Char('_');
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + QStringLiteral("/quorvel-ctm-") + name;
}

int X11Desktop::outputMatrix(DisplayID display, const float* matrix)
{
    const X11Layout* l = d_->current();
    const X11Layout::Output* o = l ? State::display(*l, display) : nullptr;
    if (!o || !d_->x->readCtm(o->id)) return 0;
    const X11Ctm::Raw raw = matrix ? X11Ctm::encode(matrix) : X11Ctm::identity();
    // Recorded before the write: a crash right after it must find what to put back.
    const bool identity = raw == X11Ctm::identity();
    if (!identity) {
        d_->ctmWritten[o->name] = raw;
        d_->saveCtmRecord();
    }
    const bool written = d_->x->writeCtm(o->id, X11Ctm::toItems(raw));
    if (identity && written) {
        d_->ctmWritten.erase(o->name);
        d_->saveCtmRecord();
    }
    if (!written) qCWarning(lcX11) << "cannot write the colour matrix of" << o->name;
    return written ? 1 : 0;
}

void X11Desktop::resetOutputMatrices()
{
    const X11Layout* l = d_->x ? d_->current() : nullptr;
    if (!l) return;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const auto written = d_->ctmWritten;
    for (const auto& [name, raw] : written) {
        for (const X11Layout::Output& o : l->outputs)
            if (o.name == name) outputMatrix(DisplayID(o.id), identity);
    }
}

void X11Desktop::State::saveCtmRecord()
{
    if (ctmRecord.isEmpty()) return;
    if (ctmWritten.empty()) {
        QFile::remove(ctmRecord);
        return;
    }
    std::vector<X11Ctm::Entry> entries;
    for (const auto& [name, raw] : ctmWritten) entries.push_back({name, raw});
    QSaveFile file(ctmRecord);
    if (!file.open(QIODevice::WriteOnly) || file.write(X11Ctm::writeRecord(entries)) < 0 || !file.commit())
        qCWarning(lcX11) << "cannot record the colour matrices in" << ctmRecord;
}

void X11Desktop::State::recoverCtm()
{
    QFile file(ctmRecord);
    if (ctmRecord.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
    const std::vector<X11Ctm::Entry> left = X11Ctm::parseRecord(file.read(64 * 1024));
    file.close();
    const X11Layout* l = current();
    for (const X11Ctm::Entry& e : left) {
        for (const X11Layout::Output& o : l ? l->outputs : std::vector<X11Layout::Output>{}) {
            if (o.name != e.output) continue;
            // Only a matrix that is still ours goes back; one set since by someone else stays.
            const std::optional<std::vector<unsigned long>> items = x->readCtm(o.id);
            const std::optional<X11Ctm::Raw> now = items ? X11Ctm::fromItems(*items) : std::nullopt;
            if (now && *now == e.raw) {
                x->writeCtm(o.id, X11Ctm::toItems(X11Ctm::identity()));
                qCInfo(lcX11) << "put back the colour matrix a previous run left on" << o.name;
            }
        }
    }
    QFile::remove(ctmRecord);
}
