#pragma once

// A saved colour preset ("프리셋"): one vector and saturation for a single monitor, one
// stored part per monitor token for several monitors, or the colours of all physical
// monitors with a saved display setup (a workspace). The record enforces nothing; callers
// validate where they need it.

#include "looks/ProfilePart.h"
#include "looks/Workspace.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>
#include <set>
#include <vector>

// A point in time in the unit of `Look.calibration`: seconds since 2001-01-01 00:00:00 UTC.
double referenceSeconds(const QDateTime& t);

class JsonWriter;

struct Look {
    QUuid id = QUuid::createUuid();
    QString name;
    std::vector<double> values;
    double sat = 1;
    std::optional<std::vector<ProfilePart>> parts;
    // Seconds since 2001-01-01 00:00:00 UTC, kept as the exact double that was read; carried
    // through storage, set by nothing.
    std::optional<double> calibration;
    std::optional<Workspace> workspace;

    // "작업 환경" with a workspace, "개별 모니터" without parts and calibration, else
    // "다중 모니터".
    QString kind() const;
    // The names of the stored parts whose token is not among `tokens`, in stored order.
    std::vector<QString> missing(const std::set<QString>& tokens) const;
    // The stored parts whose token is among `tokens`, in stored order.
    std::vector<ProfilePart> connected(const std::set<QString>& tokens) const;

    // This look rebuilt from fresh per-monitor parts: stored parts replaced by the fresh
    // part of their token, the others kept; values and saturation from the first stored part
    // (or the first fresh one for a single look); calibration and workspace dropped. None
    // when `fresh` is empty or holds an invalid part.
    std::optional<Look> replacing(const std::vector<ProfilePart>& fresh) const;

    // The JSON object of the look: optional fields left out when absent; none when a
    // number is not finite.
    std::optional<QJsonObject> toJson() const;
    // Any key order, unknown keys ignored, absent or null optional fields absent; none on
    // a missing required key, a wrong JSON type or a malformed optional value.
    static std::optional<Look> fromJson(const QJsonValue& value);
    // The same object as toJson gives, written straight to `out`; false when a number is
    // not finite (what was written is then of no use).
    bool writeJson(JsonWriter& out) const;

    // A JSON array of looks as compact UTF-8 bytes; none when any look cannot be encoded.
    static std::optional<QByteArray> encodeList(const std::vector<Look>& looks);
    // The looks of a JSON array; none when the bytes are not one or any look fails.
    static std::optional<std::vector<Look>> decodeList(const QByteArray& bytes);

    // The self-check of grouping by connected and missing monitors and of the kinds through
    // a JSON round trip.
    static void groupTests();

    // All seven fields, `id` and `calibration` included; texts by canonical equivalence.
    friend bool operator==(const Look& a, const Look& b);
};
