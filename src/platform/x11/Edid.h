#pragma once

// The identifying part of a monitor's EDID block: manufacturer, product code, serial number
// and the monitor's own name and serial text when it gives them.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <optional>

struct Edid {
    QString vendor;     // the three-letter manufacturer ID, "DEL"
    quint16 product = 0;
    quint32 serial = 0;
    QString monitorName; // descriptor 0xFC, empty when absent
    QString serialText;  // descriptor 0xFF, empty when absent

    // None when `bytes` is not an EDID block (too short, wrong header or checksum).
    static std::optional<Edid> parse(const QByteArray& bytes);
};
