#pragma once

// The saved display setup of a workspace look: per physical display (by token) its mode
// labels and desktop origin, which of modes, arrangement and split to restore, and the
// split's state at capture.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <map>
#include <optional>

class JsonWriter;

struct Workspace {
    struct Screen {
        QString size;  // the mode's size label, e.g. "1920 × 1080"
        QString hz;    // the mode's refresh label, e.g. "60 Hz" or "자동"
        qint64 x = 0;  // left edge in global display points
        qint64 y = 0;  // top edge in global display points (y downward)

        QJsonObject toJson() const;
        void writeJson(JsonWriter& out) const;
        static std::optional<Screen> fromJson(const QJsonValue& value);
        friend bool operator==(const Screen& a, const Screen& b);
    };

    std::map<QString, Screen> displays;  // token -> screen
    bool modes = false;
    bool layout = false;
    bool split = false;
    std::optional<QString> host;     // token of the display the split ran on
    std::optional<qint64> percent;   // the left half's share of the running split
    bool divider = false;
    bool roomy = false;

    // Whether the workspace may be stored, imported or applied: 1 to 64 displays, at least
    // one switch on, every origin within ±100000, and a percent (when present) that is one
    // of the offered split ratios with its host among the displays (no host stands for "").
    bool valid() const;

    // Cannot fail: a workspace holds no floating-point numbers.
    QJsonObject toJson() const;
    // The same object written straight to `out`.
    void writeJson(JsonWriter& out) const;
    // Required keys with their JSON types, "host" and "percent" optional (null = absent);
    // none otherwise.
    static std::optional<Workspace> fromJson(const QJsonValue& value);

    // Same tokens with equal screens (insertion order plays no part), equal switches and
    // split state; texts and tokens by canonical equivalence.
    friend bool operator==(const Workspace& a, const Workspace& b);

    // The self-check of a workspace look through the export file and of the ratio limit.
    static void test();
};
