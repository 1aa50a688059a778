// Loading scenes into the simulated desktop, and the built-in default scene.

#include "SimDesktop.h"

#include "SimScene.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Scene files are small; a larger file is taken as a mistake rather than read whole.
constexpr qint64 maxSceneFileSize = 16 * 1024 * 1024;

// Brings a JSON scene into the live desktop, from a file, from a caller's object or from the
// built-in default. All three routes end in loadScene, which lets SimScene parse the whole object
// before it assigns a single member, so a bad scene changes nothing. loadSceneFile adds the size
// and syntax checks that need the raw bytes, and defaultScene builds its object with the two small
// helpers here. The gamma tables are reset and the screen change is posted once the new displays
// are in place.
QJsonObject mode(int id, int width, int height, int pixelWidth, int pixelHeight, double refresh)
{
    return QJsonObject{{"id", id},
                       {"width", width},
                       {"height", height},
                       {"pixelWidth", pixelWidth},
                       {"pixelHeight", pixelHeight},
                       {"refresh", refresh}};
}

// The frame goes in as one array of x, y, width and height in global display points, so a window
// left of the main display has a negative x.
QJsonObject windowJson(int number, int pid, double x, double y, double w, double h)
{
    return QJsonObject{{"number", number}, {"pid", pid}, {"frame", QJsonArray{x, y, w, h}}};
}

} // namespace

bool SimDesktop::loadScene(const QJsonObject& json, QString* error)
{
    std::optional<SimScene> scene = SimScene::fromJson(json, error);
    // The reason is already in `error` here, and no member has been touched yet.
    if (!scene) return false;
    displays = std::move(scene->displays);
    apps = std::move(scene->apps);
    windows = std::move(scene->windows);
    trusted = scene->trusted;
    captureAccess = scene->captureAccess;
    // Assigned even when the scene says nothing of virtual displays, so settings made for an
    // earlier scene do not carry over. `faults` and the recorded transactions are not assigned
    // here and stay as they are.
    virtualScreenDelay = scene->virtualDisplays.screenDelay;
    virtualFallbackMode = scene->virtualDisplays.fallbackMode;
    virtualModeDelay = scene->virtualDisplays.modeDelay;
    virtualMirrors = scene->virtualDisplays.mirrors;
    virtualLingers = scene->virtualDisplays.lingers;
    contentPicker.answerWith(scene->picker, &scheduler_);
    // Must follow the assignment of the displays, because resetGamma looks each one up by its id.
    for (const SimDisplay& d : displays) resetGamma(d.id);
    postScreenChange();
    return true;
}

bool SimDesktop::loadSceneFile(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error) *error = why; // the caller names the file it asked for
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot open: ") + file.errorString());
    if (file.size() > maxSceneFileSize) return fail(QStringLiteral("file is larger than 16 MB"));
    // One byte more than the limit is asked for, so a file that grew after the size check, or
    // whose reported size was too small, is still caught: 16777216 bytes pass and 16777217 do not.
    const QByteArray bytes = file.read(maxSceneFileSize + 1);
    if (bytes.size() > maxSceneFileSize) return fail(QStringLiteral("file is larger than 16 MB"));
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not JSON at offset %1: %2").arg(parse.offset).arg(parse.errorString()));
    // Valid JSON may also be an array at the top level, which holds no scene.
    if (!doc.isObject()) return fail(QStringLiteral("expected a JSON object"));
    // A local string collects the reason, so `error` may be null and is written in one place, the
    // lambda above.
    QString why;
    if (!loadScene(doc.object(), &why)) return fail(why);
    return true;
}

void SimDesktop::loadDefaultScene()
{
    QString error;
    // The load stays outside the assertion, since Q_ASSERT_X compiles to nothing in release builds
    // and the scene would then not be loaded.
    const bool loaded = loadScene(defaultScene(), &error);
    Q_ASSERT_X(loaded, "SimDesktop::loadDefaultScene", qPrintable(error));
    Q_UNUSED(loaded);
}

QJsonObject SimDesktop::defaultScene()
{
    // A laptop panel with HiDPI modes at the origin, a wide external display to its right
    // and a streamed tablet display to its left.
    const QJsonObject laptop{
        {"id", 1},
        {"name", "Built-in Retina Display"},
        {"uuid", "37D8832A-2D66-02CA-B9F7-8F30A301B230"},
        {"builtin", true},
        {"origin", QJsonArray{0, 0}},
        {"modes", QJsonArray{mode(1, 1512, 982, 3024, 1964, 120), mode(2, 1512, 982, 3024, 1964, 60),
                             mode(3, 1800, 1169, 3600, 2338, 120), mode(4, 1352, 878, 2704, 1756, 120),
                             mode(5, 1147, 745, 2294, 1490, 120), mode(6, 3024, 1964, 3024, 1964, 120),
                             mode(7, 1024, 665, 1024, 665, 60)}},
        {"lowResolutionDuplicates", QJsonArray{mode(101, 1512, 982, 1512, 982, 120), mode(102, 1800, 1169, 1800, 1169, 120)}},
        {"current", 1},
        {"gammaCapacity", 1024},
        {"menuBar", 37},
        {"dock", 64},
        {"safeAreaTop", 32},
    };
    // The origin's x of 1512 is the width of the laptop's current mode, so the two displays touch
    // without a gap; changing that mode's width means changing this too. Mode 15 is the one here
    // with 2x pixels, 3440 over 1720.
    const QJsonObject wide{
        {"id", 2},
        {"name", "LG ULTRAWIDE"},
        {"uuid", "9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4"},
        {"origin", QJsonArray{1512, 0}},
        {"modes", QJsonArray{mode(11, 3440, 1440, 3440, 1440, 60), mode(12, 3440, 1440, 3440, 1440, 100),
                             mode(13, 2560, 1080, 2560, 1080, 60), mode(14, 1920, 1080, 1920, 1080, 60),
                             mode(15, 1720, 720, 3440, 1440, 60), mode(16, 1024, 768, 1024, 768, 60),
                             mode(17, 640, 480, 640, 480, 60), mode(18, 512, 384, 512, 384, 60)}},
        {"current", 11},
        {"gammaCapacity", 256},
        {"menuBar", 25},
    };
    // The x of -1366 is minus the width of current mode 21, which puts the right edge at 0,
    // against the laptop's left edge.
    const QJsonObject sidecar{
        {"id", 3},
        {"name", "Sidecar Display (AirPlay)"},
        {"uuid", "E4A7C0D2-61B8-4F3E-9D25-7A0B18C6F3E9"},
        {"origin", QJsonArray{-1366, 0}},
        {"modes", QJsonArray{mode(21, 1366, 1024, 2732, 2048, 60), mode(22, 1024, 768, 2048, 1536, 60)}},
        {"current", 21},
        {"gammaCapacity", 256},
        {"menuBar", 25},
    };
    const QJsonArray apps{
        QJsonObject{{"pid", 200}, {"name", "Editor"}, {"policy", "regular"}},
        QJsonObject{{"pid", 201}, {"name", "Browser"}, {"policy", "regular"}},
        QJsonObject{{"pid", 300}, {"name", "Clipboard Helper"}, {"policy", "accessory"}},
    };
    // Each pid must match an application above. The frames lie wholly inside their displays:
    // window 2 spans x from 1700 to 3300, within 1512 to 4952. Display 3 starts with no window.
    const QJsonArray windows{
        windowJson(1, 200, 120, 90, 900, 600),  // display 1
        windowJson(2, 201, 1700, 120, 1600, 1000), // display 2
        windowJson(3, 200, 2400, 300, 800, 600),   // display 2
        windowJson(4, 300, 1200, 60, 240, 320),    // display 1, an accessory application
    };
    // The picker answers its presentations in turn: the tablet handed over, then a cancel,
    // then the wrong display, then a failure to start, and so on again.
    const QJsonObject picker{
        {"answers", QJsonArray{"choose", "cancel", "other", "fail"}},
        {"display", 3},
        {"error", -3801},
        {"delay", 1.5},
    };
    return QJsonObject{{"displays", QJsonArray{laptop, wide, sidecar}},
                       {"apps", apps},
                       {"windows", windows},
                       {"trusted", true},
                       {"captureAccess", true},
                       {"picker", picker}};
}
