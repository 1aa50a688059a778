#pragma once

// The colour matrix of a display output as kernel modesetting drivers publish it through
// the RandR output property "CTM": nine entries, row by row, each a 64-bit S31.32 fixed
// point number in sign-magnitude form (bit 63 the sign, the rest the magnitude in units of
// 2^-32), carried as 18 32-bit items, the low word of each entry first. The matrix acts on
// linear red, green and blue before the gamma ramps.
//
// Also the record of the matrices this program has written, kept on the server's root
// window (it lives exactly as long as the matrices do), so that a run that ended without
// putting them back (a crash, a kill) is undone by the next start.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace X11Ctm {

using Raw = std::array<quint64, 9>;

// One entry in sign-magnitude S31.32; magnitudes beyond the format are clamped.
quint64 encode(double v);
double decode(quint64 raw);
Raw encode(const float* matrix3x3);
// The identity matrix in the property's form.
Raw identity();

// The property's 18 items from a matrix and back; none for another item count.
std::vector<unsigned long> toItems(const Raw& raw);
std::optional<Raw> fromItems(const std::vector<unsigned long>& items);

// One output, by its connector name: the matrix it had before this program first wrote
// one, and the matrix written last.
struct Entry {
    QString output;
    Raw original{};
    Raw raw{};
    bool operator==(const Entry&) const = default;
};

// The record: one line per output, "name", the nine entries of the original and the nine
// of the written matrix in hexadecimal, separated by single spaces. Lines that do not read
// are skipped; names are at most 64 bytes of printable ASCII without spaces.
std::vector<Entry> parseRecord(const QByteArray& bytes);
QByteArray writeRecord(const std::vector<Entry>& entries);

} // namespace X11Ctm
