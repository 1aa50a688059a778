#pragma once

// One monitor's stored colour inside a look, keyed by the monitor's token.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

class JsonWriter;

struct ProfilePart {
    QString token;               // the monitor's token
    QString name;                // the monitor's name when the part was saved
    std::vector<double> values;  // the monitor's adjustment vector
    double sat = 1;              // the monitor's saturation factor

    // A vector that passes `validValues` and a saturation within 0...2.
    bool valid() const;

    // {"token", "name", "values", "sat"}; none when a number is not finite.
    std::optional<QJsonObject> toJson() const;
    // The same object written straight to `out`; false when a number is not finite.
    bool writeJson(JsonWriter& out) const;
    // All four keys required with their JSON types; none otherwise.
    static std::optional<ProfilePart> fromJson(const QJsonValue& value);

    // Field by field; texts by canonical equivalence, doubles exactly (NaN never equal).
    friend bool operator==(const ProfilePart& a, const ProfilePart& b);
};
