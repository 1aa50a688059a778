/*
 * Turns the JSON of a scene into a SimScene and stops at the first thing that is wrong. fromJson
 * runs one reader function per section and passes the same Reader through all of them; it holds
 * the message of the first failure, led by the path of the field. The order of the sections
 * matters, because windows are checked against the apps and the picker against the displays read
 * before them. Optional fields that are absent keep the defaults of the struct being filled.
 * SimArrangement then supplies what a display derives from its modes and its mirroring.
 */
#include "SimScene.h"

#include "SimArrangement.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>

namespace {

// Fields at the top of the scene have an empty path and get no leading dot: "displays", but
// "displays[1].id".
QString member(const QString& path, const char* key)
{
    return path.isEmpty() ? QString::fromLatin1(key) : path + QLatin1Char('.') + QLatin1String(key);
}

// The path is made of field names from this code and indexes, never of text from the JSON, so it
// holds no percent sign that the second arg call could replace.
QString element(const QString& path, qsizetype i) { return QStringLiteral("%1[%2]").arg(path).arg(i); }

// Typed access to JSON with a message naming the field on the first failure. Every getter
// returns false on failure and leaves `out` alone when an optional field is absent.
class Reader {
public:
    QString error;

    // Keeps only the first message and always returns false, so a getter can record the failure
    // and leave in one statement.
    bool fail(const QString& path, const QString& why)
    {
        if (error.isEmpty()) error = path + QStringLiteral(": ") + why;
        return false;
    }

    bool object(const QJsonValue& v, const QString& path, QJsonObject& out)
    {
        if (!v.isObject()) return fail(path, QStringLiteral("expected an object"));
        out = v.toObject();
        return true;
    }

    // Refuses a key outside the allowed list. Without this a misspelled optional field, such as
    // "menubar" for "menuBar", would go unnoticed and leave the default in place. A new field has
    // to be added to its caller's list as well as read.
    bool keys(const QJsonObject& o, const QString& path, std::initializer_list<const char*> allowed)
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char* k : allowed) known = known || it.key() == QLatin1String(k);
            if (!known) return fail(path.isEmpty() ? it.key() : path + QLatin1Char('.') + it.key(),
                                    QStringLiteral("unknown field"));
        }
        return true;
    }

    // False has two meanings here: an optional field is absent, or a required one is missing and
    // the error is now set. Getters with a required parameter tell them apart by returning
    // error.isEmpty(). That works only while no earlier error is pending, so callers must stop at
    // the first failure.
    bool present(const QJsonObject& o, const QString& path, const char* key, bool required)
    {
        if (o.contains(QLatin1String(key))) return true;
        if (required) fail(member(path, key), QStringLiteral("missing"));
        return false;
    }

    // Accepts a JSON number with no fraction inside lo to hi, both included: 3.0 passes, 2.5 does
    // not. The bounds used in this code fit in 32 bits, so they are exact as doubles, and the cast
    // to qint64 follows the range check.
    bool integerValue(const QJsonValue& v, const QString& path, qint64 lo, qint64 hi, qint64& out)
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || std::floor(d) != d || d < double(lo) || d > double(hi))
            return fail(path, QStringLiteral("expected an integer from %1 to %2").arg(lo).arg(hi));
        out = qint64(d);
        return true;
    }

    // Takes any finite number from lo upwards; there is no upper limit. A lo of minus the largest
    // double means no lower limit either, and the message then leaves the minimum out.
    bool numberValue(const QJsonValue& v, const QString& path, double lo, double& out)
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || d < lo)
            return fail(path, lo == -std::numeric_limits<double>::max()
                                  ? QStringLiteral("expected a number")
                                  : QStringLiteral("expected a number of at least %1").arg(lo));
        out = d;
        return true;
    }

    // Reads into whatever integer type the field has. The cast to T checks nothing, so lo and hi
    // must lie within the range of T.
    template <typename T>
    bool integer(const QJsonObject& o, const QString& path, const char* key, qint64 lo, qint64 hi, T& out,
                 bool required = false)
    {
        if (!present(o, path, key, required)) return error.isEmpty();
        qint64 v = 0;
        if (!integerValue(o.value(QLatin1String(key)), member(path, key), lo, hi, v)) return false;
        out = T(v);
        return true;
    }

    // There is no required form of this getter, so an absent key is a success and out keeps its
    // default. The same goes for boolean and reportedBoolean.
    bool number(const QJsonObject& o, const QString& path, const char* key, double lo, double& out)
    {
        if (!present(o, path, key, false)) return true;
        return numberValue(o.value(QLatin1String(key)), member(path, key), lo, out);
    }

    bool boolean(const QJsonObject& o, const QString& path, const char* key, bool& out)
    {
        if (!present(o, path, key, false)) return true;
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isBool()) return fail(member(path, key), QStringLiteral("expected true or false"));
        out = v.toBool();
        return true;
    }

    // A Boolean, or null for an attribute the window does not report.
    bool reportedBoolean(const QJsonObject& o, const QString& path, const char* key, std::optional<bool>& out)
    {
        if (!present(o, path, key, false)) return true;
        const QJsonValue v = o.value(QLatin1String(key));
        // Null is not the same as an absent key: absent keeps the field's default, null clears it,
        // and SimDesktop answers NoValue for a cleared attribute.
        if (v.isNull()) {
            out.reset();
            return true;
        }
        if (!v.isBool()) return fail(member(path, key), QStringLiteral("expected true, false or null"));
        out = v.toBool();
        return true;
    }

    bool string(const QJsonObject& o, const QString& path, const char* key, QString& out, bool required = false)
    {
        if (!present(o, path, key, required)) return error.isEmpty();
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) return fail(member(path, key), QStringLiteral("expected a string"));
        out = v.toString();
        return true;
    }

    bool array(const QJsonObject& o, const QString& path, const char* key, QJsonArray& out, bool required = false)
    {
        if (!present(o, path, key, required)) return error.isEmpty();
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isArray()) return fail(member(path, key), QStringLiteral("expected an array"));
        out = v.toArray();
        return true;
    }

    // A fixed number of numbers, such as an origin or a frame.
    bool numbers(const QJsonObject& o, const QString& path, const char* key, qsizetype count, std::vector<double>& out,
                 bool required = false)
    {
        if (!present(o, path, key, required)) return error.isEmpty();
        const QJsonValue v = o.value(QLatin1String(key));
        const QString at = member(path, key);
        if (!v.isArray() || v.toArray().size() != count)
            return fail(at, QStringLiteral("expected an array of %1 numbers").arg(count));
        // The caller may pass a default in out, as readDisplay does with an origin of {0, 0}; it
        // must go before the new numbers are appended. If a later element fails, out is left
        // partly filled, so callers must not use it after a false result.
        out.clear();
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < count; ++i) {
            double d = 0;
            if (!numberValue(a.at(i), element(at, i), -std::numeric_limits<double>::max(), d)) return false;
            out.push_back(d);
        }
        return true;
    }
};

// The largest 32-bit unsigned value, 4294967295. It also limits window numbers in readWindows.
constexpr qint64 maxDisplayID = std::numeric_limits<quint32>::max();
// Upper limit for the width and height of a mode, in points and in pixels alike.
constexpr qint64 maxExtent = 65535;

bool readMode(Reader& r, const QJsonValue& v, const QString& path, DisplayMode& m)
{
    QJsonObject o;
    if (!r.object(v, path, o)) return false;
    if (!r.keys(o, path, {"id", "width", "height", "pixelWidth", "pixelHeight", "refresh"})) return false;
    if (!r.integer(o, path, "id", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), m.ioModeID,
                   true))
        return false;
    if (!r.integer(o, path, "width", 1, maxExtent, m.width, true)) return false;
    if (!r.integer(o, path, "height", 1, maxExtent, m.height, true)) return false;
    // The pixel size starts as the point size and must be set before the optional fields are read,
    // or it would overwrite them. A mode of 1512 by 982 with no pixel fields gets 1512 by 982
    // pixels; with "pixelWidth": 3024 only the width changes.
    m.pixelWidth = m.width;
    m.pixelHeight = m.height;
    if (!r.integer(o, path, "pixelWidth", 1, maxExtent, m.pixelWidth)) return false;
    if (!r.integer(o, path, "pixelHeight", 1, maxExtent, m.pixelHeight)) return false;
    return r.number(o, path, "refresh", 0, m.refreshRate);
}

// Appends the modes of one list to out. The required flag asks for more than the key: the array
// must also hold at least one mode. An optional list may be absent or empty.
bool readModes(Reader& r, const QJsonObject& o, const QString& path, const char* key, bool required,
               std::vector<DisplayMode>& out)
{
    QJsonArray a;
    if (!r.array(o, path, key, a, required)) return false;
    const QString at = member(path, key);
    if (required && a.isEmpty()) return r.fail(at, QStringLiteral("a display needs at least one mode"));
    for (qsizetype i = 0; i < a.size(); ++i) {
        DisplayMode m;
        if (!readMode(r, a.at(i), element(at, i), m)) return false;
        out.push_back(m);
    }
    return true;
}

bool readUuid(Reader& r, const QJsonObject& o, const QString& path, std::optional<QUuid>& out)
{
    QString text;
    if (!r.string(o, path, "uuid", text)) return false;
    // The string getter also succeeds when the key is absent, so the key is looked for again;
    // without it the uuid stays unset.
    if (!o.contains(QLatin1String("uuid"))) return true;
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QUuid uuid = QUuid::fromString(text);
    // QUuid::fromString also takes other spellings, such as one in braces, so the pattern narrows
    // the input to the plain hyphenated form. The null check refuses a UUID of zeros only, which
    // fits the pattern.
    if (!form.match(text).hasMatch() || uuid.isNull())
        return r.fail(member(path, "uuid"), QStringLiteral("expected a UUID such as 37D8832A-2D66-02CA-B9F7-8F30A301B230"));
    out = uuid;
    return true;
}

// Reads the fields of one display and checks each by itself. The mode is not resolved here:
// current carries the requested mode ID back to readDisplays, which first makes sure that mode IDs
// are unique. References to other displays wait until all of them have been read.
bool readDisplay(Reader& r, const QJsonValue& v, const QString& path, SimDisplay& d, qint32& current)
{
    QJsonObject o;
    if (!r.object(v, path, o)) return false;
    if (!r.keys(o, path,
                {"id", "name", "uuid", "builtin", "online", "active", "hasScreen", "origin", "modes",
                 "lowResolutionDuplicates", "current", "gammaCapacity", "menuBar", "dock", "safeAreaTop", "mirrorOf"}))
        return false;
    if (!r.integer(o, path, "id", 1, maxDisplayID, d.id, true)) return false;
    if (!r.string(o, path, "name", d.name, true)) return false;
    if (!readUuid(r, o, path, d.uuid)) return false;
    if (!r.boolean(o, path, "builtin", d.builtin) || !r.boolean(o, path, "online", d.online)
        || !r.boolean(o, path, "active", d.active) || !r.boolean(o, path, "hasScreen", d.hasScreen))
        return false;

    // Used as it stands when the scene gives no origin.
    std::vector<double> origin{0, 0};
    if (!r.numbers(o, path, "origin", 2, origin)) return false;
    for (int i = 0; i < 2; ++i) {
        const double c = origin[i];
        // The values are finite by now, but may still have a fraction or exceed 32 bits. An origin
        // of [0, 0.5] on the first display fails at "displays[0].origin[1]".
        if (std::floor(c) != c || c < std::numeric_limits<qint32>::min() || c > std::numeric_limits<qint32>::max())
            return r.fail(element(member(path, "origin"), i), QStringLiteral("expected a whole number of points"));
    }
    d.origin = Point{origin[0], origin[1]};

    if (!readModes(r, o, path, "modes", true, d.modes)) return false;
    if (!readModes(r, o, path, "lowResolutionDuplicates", false, d.lowResolutionDuplicates)) return false;
    if (!r.integer(o, path, "current", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), current,
                   true))
        return false;
    if (!r.integer(o, path, "gammaCapacity", 0, 65536, d.gammaCapacity)) return false;
    if (!r.number(o, path, "menuBar", 0, d.menuBarHeight) || !r.number(o, path, "dock", 0, d.dockHeight)
        || !r.number(o, path, "safeAreaTop", 0, d.safeAreaTop))
        return false;
    // 0 is allowed so that a scene can say outright that the display mirrors nothing. Whether
    // another ID exists is checked in readDisplays.
    return r.integer(o, path, "mirrorOf", 0, maxDisplayID, d.mirrorOf);
}

// Works in two passes. The first reads each display and settles its mode; the second checks
// mirrorOf, which may name a display further down the array and so can't be checked until the
// whole list is there.
bool readDisplays(Reader& r, const QJsonObject& scene, std::vector<SimDisplay>& out)
{
    QJsonArray a;
    if (!r.array(scene, QString(), "displays", a, true)) return false;
    std::set<DisplayID> ids;
    std::set<QUuid> uuids;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString path = element(QStringLiteral("displays"), i);
        SimDisplay d;
        qint32 current = 0;
        if (!readDisplay(r, a.at(i), path, d, current)) return false;
        // A set's insert reports false for a value it already holds, which is how duplicates are
        // found here and in the sections below.
        if (!ids.insert(d.id).second) return r.fail(member(path, "id"), QStringLiteral("duplicate display id %1").arg(d.id));
        if (d.uuid && !uuids.insert(*d.uuid).second) return r.fail(member(path, "uuid"), QStringLiteral("duplicate uuid"));

        // One set serves both mode lists, so an ID used in "modes" can't come back in
        // "lowResolutionDuplicates". That leaves "current" with a single mode to mean.
        std::set<qint32> modeIDs;
        for (const DisplayMode& m : d.modes)
            if (!modeIDs.insert(m.ioModeID).second)
                return r.fail(member(path, "modes"), QStringLiteral("duplicate mode id %1").arg(m.ioModeID));
        for (const DisplayMode& m : d.lowResolutionDuplicates)
            if (!modeIDs.insert(m.ioModeID).second)
                return r.fail(member(path, "lowResolutionDuplicates"), QStringLiteral("duplicate mode id %1").arg(m.ioModeID));
        const DisplayMode* mode = SimArrangement::offeredMode(d, current);
        if (!mode) return r.fail(member(path, "current"), QStringLiteral("mode %1 is not among the display's modes").arg(current));
        d.mode = *mode;
        // Derived from the mode, so it has to follow the assignment above; the scene has no field
        // for it.
        d.backingScale = SimArrangement::backingScale(d.mode);
        out.push_back(d);
    }

    for (std::size_t i = 0; i < out.size(); ++i) {
        const SimDisplay& d = out[i];
        if (d.mirrorOf == 0) continue;
        const QString at = member(element(QStringLiteral("displays"), qsizetype(i)), "mirrorOf");
        const SimDisplay* master = SimArrangement::find(out, d.mirrorOf);
        if (d.mirrorOf == d.id) return r.fail(at, QStringLiteral("a display cannot mirror itself"));
        if (!master) return r.fail(at, QStringLiteral("no display with id %1").arg(d.mirrorOf));
        // Mirroring goes one level deep. If display 2 mirrors 3 while 3 mirrors 1, the entry for 2
        // fails, because its master has a mirrorOf of its own.
        if (master->mirrorOf != 0)
            return r.fail(at, QStringLiteral("display %1 mirrors another display itself").arg(d.mirrorOf));
    }
    SimArrangement::settleMirroring(out); // mirrors take their masters' origins
    return true;
}

// Apps are optional, but a scene with windows needs them, since every window has to name the pid
// of one. Pids must be unique for that reference to be clear.
bool readApps(Reader& r, const QJsonObject& scene, std::vector<SimApp>& out)
{
    QJsonArray a;
    if (!r.array(scene, QString(), "apps", a)) return false;
    std::set<qint64> pids;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString path = element(QStringLiteral("apps"), i);
        QJsonObject o;
        if (!r.object(a.at(i), path, o) || !r.keys(o, path, {"pid", "name", "policy"})) return false;
        SimApp app;
        if (!r.integer(o, path, "pid", 1, std::numeric_limits<qint32>::max(), app.pid, true)) return false;
        if (!r.string(o, path, "name", app.name, true)) return false;
        // Set before the read, so an absent policy runs through the same comparison as a written
        // one. The words are matched with their case.
        QString policy = QStringLiteral("regular");
        if (!r.string(o, path, "policy", policy)) return false;
        if (policy == QLatin1String("regular")) app.policy = ActivationPolicy::Regular;
        else if (policy == QLatin1String("accessory")) app.policy = ActivationPolicy::Accessory;
        else if (policy == QLatin1String("prohibited")) app.policy = ActivationPolicy::Prohibited;
        else return r.fail(member(path, "policy"), QStringLiteral("expected \"regular\", \"accessory\" or \"prohibited\""));
        if (!pids.insert(app.pid).second) return r.fail(member(path, "pid"), QStringLiteral("duplicate pid %1").arg(app.pid));
        out.push_back(app);
    }
    return true;
}

// Keeps the order of the array, which is the front-to-back order windowList hands out. Needs the
// finished list of apps to check each pid.
bool readWindows(Reader& r, const QJsonObject& scene, const std::vector<SimApp>& apps, std::vector<SimWindow>& out)
{
    QJsonArray a;
    if (!r.array(scene, QString(), "windows", a)) return false;
    std::set<quint64> numbers;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString path = element(QStringLiteral("windows"), i);
        QJsonObject o;
        if (!r.object(a.at(i), path, o)
            || !r.keys(o, path,
                       {"number", "pid", "frame", "layer", "onScreen", "listedInAX", "refusesMove", "landsAt",
                        "subrole", "minimized", "fullScreen"}))
            return false;
        SimWindow w;
        if (!r.integer(o, path, "number", 1, maxDisplayID, w.number, true)) return false;
        if (!r.integer(o, path, "pid", 1, std::numeric_limits<qint32>::max(), w.pid, true)) return false;
        std::vector<double> frame;
        if (!r.numbers(o, path, "frame", 4, frame, true)) return false;
        // The numbers getter takes any finite values because x and y may be negative, so the size
        // needs a check of its own. Zero is allowed.
        if (frame[2] < 0 || frame[3] < 0)
            return r.fail(member(path, "frame"), QStringLiteral("width and height must not be negative"));
        w.frame = Rect(frame[0], frame[1], frame[2], frame[3]);
        if (!r.integer(o, path, "layer", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), w.layer))
            return false;
        if (!r.boolean(o, path, "onScreen", w.onScreen) || !r.boolean(o, path, "listedInAX", w.listedInAX)
            || !r.boolean(o, path, "refusesMove", w.refusesMove))
            return false;
        // The key is tested first because landsAt is optional in the struct as well: it must stay
        // unset when absent, so that position writes land where they were asked to.
        if (o.contains(QLatin1String("landsAt"))) {
            std::vector<double> p;
            if (!r.numbers(o, path, "landsAt", 2, p)) return false;
            w.landsAt = Point{p[0], p[1]};
        }
        if (o.contains(QLatin1String("subrole"))) {
            const QJsonValue v = o.value(QLatin1String("subrole"));
            // Works like reportedBoolean, for a string: absent keeps the default, null clears the
            // subrole, a string replaces it.
            if (v.isNull()) w.subrole.reset();
            else if (v.isString()) w.subrole = v.toString();
            else return r.fail(member(path, "subrole"), QStringLiteral("expected a string or null"));
        }
        if (!r.reportedBoolean(o, path, "minimized", w.minimized) || !r.reportedBoolean(o, path, "fullScreen", w.fullScreen))
            return false;

        if (!numbers.insert(w.number).second)
            return r.fail(member(path, "number"), QStringLiteral("duplicate window number %1").arg(w.number));
        // A linear search through the apps is done for each window; the failure names the window's
        // pid field, not the app.
        const bool known = std::any_of(apps.begin(), apps.end(), [&](const SimApp& app) { return app.pid == w.pid; });
        if (!known) return r.fail(member(path, "pid"), QStringLiteral("no app with pid %1").arg(w.pid));
        out.push_back(w);
    }
    return true;
}

bool readVirtual(Reader& r, const QJsonObject& json, SimScene::Virtual& out)
{
    const QString path = QStringLiteral("virtualDisplays");
    // Without the section every setting keeps the default from SimScene::Virtual.
    if (!json.contains(path)) return true;
    QJsonObject o;
    if (!r.object(json.value(path), path, o)) return false;
    if (!r.keys(o, path, {"screenDelay", "fallbackMode", "modeDelay", "mirrors", "lingers"})) return false;
    // Read into a mode of its own, so fallbackMode stays unset unless the key is there and its
    // mode is valid.
    if (o.contains(QLatin1String("fallbackMode"))) {
        DisplayMode m;
        if (!readMode(r, o.value(QLatin1String("fallbackMode")), member(path, "fallbackMode"), m)) return false;
        out.fallbackMode = m;
    }
    // The two delays start at -1 because that value stands for never; lingers has no such value
    // and starts at 0. The chain stops at the first failure.
    return r.number(o, path, "screenDelay", -1, out.screenDelay) && r.number(o, path, "modeDelay", -1, out.modeDelay) &&
           r.boolean(o, path, "mirrors", out.mirrors) && r.number(o, path, "lingers", 0, out.lingers);
}

// Fills a local script and assigns it to out only at the end, so out stays empty when the section
// is absent or wrong. Needs the finished list of displays.
bool readPicker(Reader& r, const QJsonObject& json, const std::vector<SimDisplay>& displays,
                std::optional<SimContentPicker::Script>& out)
{
    using Answer = SimContentPicker::Answer;
    const QString path = QStringLiteral("picker");
    if (!json.contains(path)) return true;
    QJsonObject o;
    if (!r.object(json.value(path), path, o)) return false;
    if (!r.keys(o, path, {"answers", "display", "error", "delay"})) return false;
    SimContentPicker::Script script;
    QJsonArray answers;
    if (!r.array(o, path, "answers", answers, true)) return false;
    if (answers.isEmpty()) return r.fail(member(path, "answers"), QStringLiteral("expected at least one answer"));
    const std::map<QString, Answer> names{{QStringLiteral("choose"), Answer::Choose},
                                          {QStringLiteral("other"), Answer::Other},
                                          {QStringLiteral("both"), Answer::Both},
                                          {QStringLiteral("cancel"), Answer::Cancel},
                                          {QStringLiteral("fail"), Answer::Fail}};
    // True once an answer hands over a display, which makes "display" a required field. ["cancel",
    // "fail"] can do without it; ["cancel", "choose"] can't.
    bool hands = false;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const auto known = names.find(answers.at(i).toString());
        if (!answers.at(i).isString() || known == names.end())
            return r.fail(element(member(path, "answers"), i),
                          QStringLiteral("expected \"choose\", \"other\", \"both\", \"cancel\" or \"fail\""));
        script.answers.push_back(known->second);
        hands = hands || known->second == Answer::Choose || known->second == Answer::Other ||
                known->second == Answer::Both;
    }
    if (!r.integer(o, path, "display", 1, maxDisplayID, script.display, hands)) return false;
    if (!r.integer(o, path, "error", std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                   script.error))
        return false;
    if (!r.number(o, path, "delay", 0, script.delay)) return false;
    // The display is looked up in the scene only when an answer will hand it over.
    if (hands) {
        const auto known = std::find_if(displays.begin(), displays.end(),
                                        [&](const SimDisplay& d) { return d.id == script.display; });
        if (known == displays.end())
            return r.fail(member(path, "display"), QStringLiteral("no display with id %1").arg(script.display));
        // The other display is the first in scene order with a different ID. With displays 1, 2
        // and 3 and "display": 3, it is 1.
        const auto other = std::find_if(displays.begin(), displays.end(),
                                        [&](const SimDisplay& d) { return d.id != script.display; });
        if (other != displays.end()) script.other = other->id;
        const bool needsOther = std::find_if(script.answers.begin(), script.answers.end(), [](Answer a) {
                                    return a == Answer::Other || a == Answer::Both;
                                }) != script.answers.end();
        // Display IDs start at 1, so 0 means that no second display was found. That matters only
        // to scripts that use "other" or "both"; "choose" works with a single display.
        if (needsOther && script.other == 0)
            return r.fail(member(path, "answers"), QStringLiteral("\"other\" and \"both\" need a second display"));
    }
    out = script;
    return true;
}

} // namespace

std::optional<SimScene> SimScene::fromJson(const QJsonObject& json, QString* error)
{
    Reader r;
    SimScene scene;
    // The keys are checked first, so a misspelled section name is reported before any section is
    // read. The && chain then keeps the readers in order and stops at the first failure, which
    // both the Reader's error test and the checks between sections depend on.
    const bool ok = r.keys(json, QString(), {"displays", "apps", "windows", "trusted", "captureAccess", "virtualDisplays",
                                           "picker"})
                    && readDisplays(r, json, scene.displays) && readApps(r, json, scene.apps)
                    && readWindows(r, json, scene.apps, scene.windows) && r.boolean(json, QString(), "trusted", scene.trusted)
                    && r.boolean(json, QString(), "captureAccess", scene.captureAccess)
                    && readVirtual(r, json, scene.virtualDisplays)
                    && readPicker(r, json, scene.displays, scene.picker);
    if (!ok) {
        // The caller may pass null when it does not want the reason. The partly filled scene is
        // dropped either way.
        if (error) *error = r.error;
        return std::nullopt;
    }
    return scene;
}
