/*
 * Builds four looks, each with its own id, from constants alone, so repeated calls give equal
 * lists. One vector of awkward numbers and the shared neutral vector fill the values, and the
 * later looks add parts, a time and a workspace.
 */
#pragma once

// A fixed list of looks for byte-for-byte comparisons: numbers whose shortest text is long or
// unusual, texts that need escapes, parts, a calibration and a workspace.

#include "core/Tables.h"
#include "looks/Look.h"

#include <QTimeZone>
#include <QUuid>

namespace fixed {

// The seed moves both the first group and the last byte: 0 gives 5B0E7C41-…-7B00 and 3 gives
// 5B0E7C44-…-7B03.
inline QUuid uuid(int seed) { return QUuid(quint32(0x5b0e7c41 + seed), 0x8d2a, 0x4f36, 0xb1, 0xc9, 0x0a, 0x6e, 0x3d, 0x2f, 0x7b, quint8(seed)); }

inline std::vector<Look> fixedLooks()
{
    // This is a copy, so neutral stays as it is; it must hold at least 14 numbers for the writes
    // below. Element 7 is 2^53+1, which a double rounds to 9007199254740992.
    std::vector<double> awkward = neutral;
    awkward[0] = 0.1;
    awkward[1] = 1.0 / 3;
    awkward[2] = -1e-7;
    awkward[3] = 123456789.125;
    awkward[4] = 1e21;
    awkward[5] = 5e-324;
    awkward[6] = -0.0;
    awkward[7] = 9007199254740993.0;
    awkward[8] = 2.5e-5;
    awkward[9] = 100;
    awkward[10] = -40;
    awkward[11] = 1e15;
    awkward[12] = 1e16;
    awkward[13] = 0.000123;

    std::vector<Look> looks;
    looks.push_back(Look{uuid(0), QStringLiteral("따뜻한 저녁"), awkward, 0.9, std::nullopt, std::nullopt, std::nullopt});
    looks.push_back(Look{uuid(1), QStringLiteral("quote \" backslash \\ slash / tab \t line\n ctl \x01 del \x7f"),
                         neutral, 1, std::nullopt, std::nullopt, std::nullopt});
    looks.push_back(Look{uuid(2), QStringLiteral("이모지 😀 \u2028 \u00e9"), neutral, 2,
                         std::vector<ProfilePart>{{QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230"), QStringLiteral("맥북"), awkward, 1.25},
                                                  {QStringLiteral("9C1E5B7A"), QStringLiteral("외장 \"27\""), neutral, 0}},
                         referenceSeconds(QDateTime(QDate(2024, 1, 1), QTime(12, 0, 0, 250), QTimeZone::utc())), std::nullopt});
    // The display keys repeat the tokens of the parts below, and the host is one of them.
    Workspace w;
    w.displays[QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230")] = {QStringLiteral("1512 × 982"), QStringLiteral("120 Hz"), 0, 0};
    w.displays[QStringLiteral("9C1E5B7A")] = {QStringLiteral("1920 × 1080"), QStringLiteral("자동"), -1920, -100000};
    w.modes = true;
    w.split = true;
    w.host = QStringLiteral("9C1E5B7A");
    w.percent = 50;
    w.roomy = true;
    looks.push_back(Look{uuid(3), QStringLiteral("작업"), neutral, 1,
                         std::vector<ProfilePart>{{QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230"), QStringLiteral("맥북"), neutral, 1},
                                                  {QStringLiteral("9C1E5B7A"), QStringLiteral("외장"), awkward, 0.5}},
                         std::nullopt, w});
    return looks;
}

} // namespace fixed
