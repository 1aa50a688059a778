/*
 * Checks how a scene, given as JSON or as a file, becomes the state of the simulated desktop, and
 * how bad scenes are turned down. A valid scene replaces displays, apps, windows and settings and
 * is announced at the next turn; a bad one leaves everything alone and gives an error that names
 * the field by its path. Most bad cases start from one small valid scene and change a single place
 * in it through the edit helpers. The content picker is also driven through the clock, to show
 * that its scripted answers come from the scene.
 */
#include "SimFixture.h"

#include "platform/sim/SimScene.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

using SimSceneLoading = SimTest;

// QUORVEL_FIXTURES must be defined by the build as a string literal, because it is joined with the
// slash while compiling.
QString fixture(const char* name) { return QStringLiteral(QUORVEL_FIXTURES "/") + QLatin1String(name); }

// A small valid scene that each bad case spoils in one place.
QJsonObject smallScene()
{
    // The mode gives no pixel size, so the scene also depends on the rule that pixels default to
    // points.
    const QJsonObject mode{{"id", 1}, {"width", 1440}, {"height", 900}, {"refresh", 60}};
    const QJsonObject display{{"id", 5}, {"name", "Panel"}, {"modes", QJsonArray{mode}}, {"current", 1}};
    // The first display gives no origin, which is optional. The second starts at 1440, the width
    // of the first, so they stand side by side.
    const QJsonObject second{{"id", 6}, {"name", "Second"}, {"origin", QJsonArray{1440, 0}},
                             {"modes", QJsonArray{mode}}, {"current", 1}};
    return QJsonObject{{"displays", QJsonArray{display, second}},
                       {"apps", QJsonArray{QJsonObject{{"pid", 50}, {"name", "App"}}}},
                       {"windows", QJsonArray{QJsonObject{{"number", 1}, {"pid", 50}, {"frame", QJsonArray{0, 0, 10, 10}}}}}};
}

// Edits one field of the scene, addressed by a path of keys and indices.
using Edit = std::function<void(QJsonObject&)>;

// Builds an edit that sets one field of the display at the given index, which must exist in the
// scene.
Edit setDisplay(int index, const char* key, QJsonValue value)
{
    // Captures by value because the edit runs after this function has returned. For key that
    // copies just the pointer, so it must be a string literal or live as long as the edit.
    return [=](QJsonObject& scene) {
        QJsonArray displays = scene["displays"].toArray();
        QJsonObject d = displays[index].toObject();
        // Qt's JSON arrays and objects are values, so d is a copy. It has to be put back into the
        // array, and the array into the scene, or the change is lost.
        d[QLatin1String(key)] = value;
        displays[index] = d;
        scene["displays"] = displays;
    };
}

// Works like setDisplay but one level deeper, on the first mode of the first display, so there are
// four levels of copies to write back.
Edit setFirstMode(const char* key, QJsonValue value)
{
    return [=](QJsonObject& scene) {
        QJsonArray displays = scene["displays"].toArray();
        QJsonObject d = displays[0].toObject();
        QJsonArray modes = d["modes"].toArray();
        QJsonObject m = modes[0].toObject();
        m[QLatin1String(key)] = value;
        modes[0] = m;
        d["modes"] = modes;
        displays[0] = d;
        scene["displays"] = displays;
    };
}

// Changes the first entry of a top-level list such as apps or windows; the list must already hold
// an entry.
Edit setInList(const char* list, const char* key, QJsonValue value)
{
    return [=](QJsonObject& scene) {
        QJsonArray a = scene[QLatin1String(list)].toArray();
        QJsonObject o = a[0].toObject();
        o[QLatin1String(key)] = value;
        a[0] = o;
        scene[QLatin1String(list)] = a;
    };
}

TEST_F(SimSceneLoading, DefaultSceneLoads)
{
    QString error;
    ASSERT_TRUE(sim.loadScene(SimDesktop::defaultScene(), &error)) << error.toStdString();
    EXPECT_EQ(sim.displays.size(), 3u);
    // The wide display offers a mode narrower than 640 points among wider ones.
    int narrow = 0;
    // The comparison counts as 0 or 1, so the sum is the number of modes narrower than 640 points.
    for (const DisplayMode& m : sim.find(2)->modes) narrow += m.width < 640;
    EXPECT_EQ(narrow, 1);
}

TEST_F(SimSceneLoading, ExampleSceneFileLoads)
{
    QString error;
    ASSERT_TRUE(sim.loadSceneFile(fixture("scene-example.json"), &error)) << error.toStdString();
    EXPECT_EQ(sim.onlineDisplayList(), (std::vector<DisplayID>{1, 7, 9}));
    EXPECT_FALSE(sim.uuid(7));
    EXPECT_EQ(sim.mirrorsDisplay(9), 7u);
    // Display 9 mirrors display 7, so it is found at that display's origin.
    EXPECT_EQ(sim.bounds(9).origin, (Point{1512, 0}));
    EXPECT_EQ(sim.capacity(9), 0u);
    EXPECT_EQ(sim.allModes(1, true)->size(), 4u);
    EXPECT_EQ(sim.currentMode(7)->pixelWidth, 1920u); // pixels default to points
    EXPECT_DOUBLE_EQ(sim.currentMode(7)->refreshRate, 60);
    EXPECT_EQ(sim.activationPolicy(400), ActivationPolicy::Prohibited);
    ASSERT_EQ(sim.windows.size(), 5u);
    // Fields left without a value stay empty instead of turning into a default, which
    // accessibility reads later report as NoValue.
    EXPECT_FALSE(sim.windows[3].subrole);
    EXPECT_FALSE(sim.windows[3].minimized);
    EXPECT_EQ(sim.windows[3].layer, 25);
    // fullScreen is an optional, so this checks that it has no value, not that it is false.
    EXPECT_FALSE(sim.windows[1].fullScreen);
    EXPECT_TRUE(sim.windows[1].refusesMove);
    EXPECT_EQ(sim.windows[2].landsAt, (Point{0, 37}));
    EXPECT_FALSE(sim.windows[4].onScreen);
    EXPECT_FALSE(sim.captureAccess);
    ASSERT_TRUE(sim.contentPicker.script());
    EXPECT_EQ(sim.contentPicker.script()->answers.size(), 4u);
    EXPECT_EQ(sim.contentPicker.script()->display, 7u);
    EXPECT_EQ(sim.contentPicker.script()->other, 1u);
}

// An error must name the full path of the bad field, such as displays[0].modes[0].width, and the
// loaded desktop must stay as it was. Wrong types, values out of range, missing and unknown
// fields, duplicates and references to things that do not exist are all covered.
TEST_F(SimSceneLoading, BadScenesAreRefusedWithTheFieldNamedAndChangeNothing)
{
    // Several cases sit right at a limit: 2147483648 is one above the largest signed 32-bit
    // number, process 51 is next to the existing 50, and mirrorOf 5 on display 5 points at itself.
    // A UUID in braces is refused although the bare form is accepted. A picker needs a display for
    // the answer "choose", while the cases with "fail" and "cancel" reach their own errors without
    // one.
    struct Case {
        Edit edit;
        const char* named; // the error must contain this
    } cases[] = {
        {[](QJsonObject& s) { s.remove("displays"); }, "displays: missing"},
        {[](QJsonObject& s) { s["displays"] = QJsonObject{}; }, "displays: expected an array"},
        {[](QJsonObject& s) { s["colour"] = true; }, "colour: unknown field"},
        {setDisplay(0, "id", "5"), "displays[0].id"},
        {setDisplay(0, "id", 0), "displays[0].id"},
        {setDisplay(1, "id", 5), "displays[1].id: duplicate display id 5"},
        {setDisplay(0, "name", QJsonValue()), "displays[0].name"},
        {setDisplay(0, "current", 9), "displays[0].current"},
        {setDisplay(0, "modes", QJsonArray{}), "displays[0].modes"},
        {setDisplay(0, "origin", QJsonArray{0.5, 0}), "displays[0].origin[0]"},
        {setDisplay(0, "origin", QJsonArray{0}), "displays[0].origin"},
        {setDisplay(0, "uuid", "{37D8832A-2D66-02CA-B9F7-8F30A301B230}"), "displays[0].uuid"},
        {setDisplay(0, "uuid", "not-a-uuid"), "displays[0].uuid"},
        {setDisplay(0, "builtin", 1), "displays[0].builtin"},
        {setDisplay(0, "gammaCapacity", -1), "displays[0].gammaCapacity"},
        {setDisplay(0, "menuBar", -5), "displays[0].menuBar"},
        {setDisplay(0, "mirrorOf", 5), "displays[0].mirrorOf"},
        {setDisplay(0, "mirrorOf", 77), "displays[0].mirrorOf"},
        {setDisplay(0, "hdr", true), "displays[0].hdr: unknown field"},
        {setFirstMode("width", 0), "displays[0].modes[0].width"},
        {setFirstMode("refresh", "60"), "displays[0].modes[0].refresh"},
        {setFirstMode("id", 2147483648.0), "displays[0].modes[0].id"},
        {setInList("apps", "policy", "daemon"), "apps[0].policy"},
        {setInList("apps", "pid", 1.5), "apps[0].pid"},
        {setInList("windows", "pid", 51), "windows[0].pid: no app with pid 51"},
        {setInList("windows", "frame", QJsonArray{0, 0, 10}), "windows[0].frame"},
        {setInList("windows", "frame", QJsonArray{0, 0, -10, 10}), "windows[0].frame"},
        {setInList("windows", "minimized", "no"), "windows[0].minimized"},
        {setInList("windows", "subrole", 3), "windows[0].subrole"},
        {[](QJsonObject& s) { s["trusted"] = "yes"; }, "trusted: expected true or false"},
        {[](QJsonObject& s) { s["virtualDisplays"] = QJsonObject{{"lingers", -1}}; }, "virtualDisplays.lingers"},
        {[](QJsonObject& s) { s["virtualDisplays"] = QJsonObject{{"slow", true}}; }, "virtualDisplays.slow"},
        {[](QJsonObject& s) { s["virtualDisplays"] = QJsonObject{{"fallbackMode", 3}}; },
         "virtualDisplays.fallbackMode"},
        {[](QJsonObject& s) { s["picker"] = QJsonObject{{"answers", QJsonArray{}}}; }, "picker.answers"},
        {[](QJsonObject& s) { s["picker"] = QJsonObject{{"answers", QJsonArray{"pick"}}}; }, "picker.answers[0]"},
        {[](QJsonObject& s) { s["picker"] = QJsonObject{{"answers", QJsonArray{"choose"}}}; },
         "picker.display: missing"},
        {[](QJsonObject& s) { s["picker"] = QJsonObject{{"answers", QJsonArray{"choose"}}, {"display", 9}}; },
         "picker.display: no display with id 9"},
        {[](QJsonObject& s) { s["picker"] = QJsonObject{{"answers", QJsonArray{"fail"}}, {"delay", -1}}; },
         "picker.delay"},
        {[](QJsonObject& s) { s["picker"] = QJsonObject{{"answers", QJsonArray{"cancel"}}, {"slow", 1}}; },
         "picker.slow: unknown field"},
    };

    // Two mirrors in a chain, and two displays with one UUID.
    QJsonObject chain = smallScene();
    {
        QJsonArray displays = chain["displays"].toArray();
        // Copied from the second display before that one is changed, so the new display starts
        // without a master of its own.
        QJsonObject third = displays[1].toObject();
        third["id"] = 7;
        third["mirrorOf"] = 6;
        displays.append(third);
        QJsonObject second = displays[1].toObject();
        // Now 7 mirrors 6 and 6 mirrors 5. The error is expected at displays[2], the mirror whose
        // master is itself a mirror.
        second["mirrorOf"] = 5;
        displays[1] = second;
        chain["displays"] = displays;
    }
    QJsonObject sameUuid = smallScene();
    // The edits are applied at once. The two UUIDs differ only in letter case, so the duplicate is
    // found only if they are compared as values and not as text.
    setDisplay(0, "uuid", "9C1E5B7A-4F02-4E61-A8D3-2B6F0C7E91A4")(sameUuid);
    setDisplay(1, "uuid", "9c1e5b7a-4f02-4e61-a8d3-2b6f0c7e91a4")(sameUuid);

    // Gives the refused scenes something they could damage. Its announcement is delivered before
    // the spy exists, so the spy counts just what follows.
    sim.loadDefaultScene();
    clock.runPending();
    QSignalSpy spy(&sim.events(), &Events::screenParametersChanged);
    // Expects a refusal, the named field in the error, and the default scene's three displays,
    // three apps and four windows still in place.
    auto refused = [&](const QJsonObject& scene, const char* named) {
        QString error;
        EXPECT_FALSE(sim.loadScene(scene, &error)) << named;
        EXPECT_TRUE(error.contains(QLatin1String(named))) << named << " / " << error.toStdString();
        EXPECT_EQ(sim.onlineDisplayList(), (std::vector<DisplayID>{1, 2, 3})) << named;
        EXPECT_EQ(sim.apps.size(), 3u) << named;
        EXPECT_EQ(sim.windows.size(), 4u) << named;
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh scene, so one edit cannot hide or cause the error of the
        // next.
        QJsonObject scene = smallScene();
        c.edit(scene);
        refused(scene, c.named);
    }
    refused(chain, "displays[2].mirrorOf: display 6 mirrors another display itself");
    refused(sameUuid, "displays[1].uuid: duplicate uuid");
    clock.runPending();
    // None of the refused scenes may announce a change, even after the clock has run.
    EXPECT_EQ(spy.count(), 0);

    // The small scene itself is good, replaces everything and is announced.
    QString error;
    ASSERT_TRUE(sim.loadScene(smallScene(), &error)) << error.toStdString();
    EXPECT_EQ(sim.onlineDisplayList(), (std::vector<DisplayID>{5, 6}));
    EXPECT_EQ(sim.apps.size(), 1u);
    clock.runPending();
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SimSceneLoading, HowVirtualDisplaysComeUpIsPartOfTheScene)
{
    QJsonObject scene = smallScene();
    // A screenDelay of -1 is accepted here, whereas a negative lingers is refused among the bad
    // scenes.
    scene["virtualDisplays"] = QJsonObject{
        {"screenDelay", -1},
        {"fallbackMode", QJsonObject{{"id", 9}, {"width", 1920}, {"height", 1080}}},
        {"modeDelay", 1.5},
        {"mirrors", true},
        {"lingers", 2},
    };
    QString error;
    ASSERT_TRUE(sim.loadScene(scene, &error)) << error.toStdString();
    EXPECT_EQ(sim.virtualScreenDelay, -1);
    ASSERT_TRUE(sim.virtualFallbackMode);
    EXPECT_EQ(sim.virtualFallbackMode->width, 1920u);
    // The fallback mode follows the same rule as display modes: without a pixel width it takes the
    // width in points, 1920.
    EXPECT_EQ(sim.virtualFallbackMode->pixelWidth, 1920u);
    EXPECT_EQ(sim.virtualModeDelay, 1.5);
    EXPECT_TRUE(sim.virtualMirrors);
    EXPECT_EQ(sim.virtualLingers, 2);
}

TEST_F(SimSceneLoading, TheContentPickerAndItsAnswersArePartOfTheScene)
{
    // Without one in the scene the desktop offers no picker.
    ASSERT_TRUE(sim.loadScene(smallScene()));
    EXPECT_EQ(sim.services().contentPicker, nullptr);

    QJsonObject scene = smallScene();
    scene["picker"] = QJsonObject{{"answers", QJsonArray{"both", "fail", "other"}},
                                  {"display", 6},
                                  {"error", -7},
                                  {"delay", 0.5}};
    QString error;
    ASSERT_TRUE(sim.loadScene(scene, &error)) << error.toStdString();
    // The services are asked again after loading, because the picker went from absent to present
    // with the new scene.
    ContentPicker* picker = sim.services().contentPicker;
    ASSERT_EQ(picker, &sim.contentPicker);

    // The handlers refer to this list by reference, so it must outlive the clock steps that call
    // them.
    QStringList heard;
    picker->addObserver(PickerHandlers{
        [&]() { heard << QStringLiteral("cancel"); },
        [&](int e) { heard << QStringLiteral("fail %1").arg(e); },
        [&](const PickedContent& c, std::optional<CaptureID>) {
            // Keeps the order of the displays, so "6+5" shows that the scene's display comes first
            // and the other one second. The scene names no other display, and 5 is the remaining
            // one.
            QStringList ids;
            for (const DisplayID id : c.includedDisplays) ids << QString::number(id);
            heard << QStringLiteral("chose %1").arg(ids.join(QLatin1Char('+')));
        }});
    picker->present(); // inactive: nothing is shown, nothing answers
    clock.advance(1);
    EXPECT_TRUE(heard.isEmpty());
    picker->setActive(true);
    // Three answers serve four requests: after "both", "fail" and "other" the script starts again
    // with "both". The request made while inactive used up no answer, as the first one heard is
    // still "both".
    for (int i = 0; i < 4; ++i) {
        picker->present();
        // The scene's delay is 0.5, so after 0.4 nothing may have been heard yet, and the further
        // 0.1 brings the answer.
        clock.advance(0.4);
        EXPECT_EQ(heard.size(), i) << "not before the delay";
        clock.advance(0.1);
    }
    EXPECT_EQ(heard, (QStringList{"chose 6+5", "fail -7", "chose 5", "chose 6+5"}));
    picker->present();
    // Switching the picker off drops the answer still waiting, so the list stays at four entries
    // however far the clock runs.
    picker->setActive(false); // switched off before it answers
    clock.advance(1);
    EXPECT_EQ(heard.size(), 4);
}

TEST_F(SimSceneLoading, SceneFilesThatAreNotScenes)
{
    // The directory is removed together with this object, so it must live until the last file has
    // been loaded.
    QTemporaryDir dir;
    // Returns the full path for the table below. The file object ends with the call, which closes
    // it and writes its content to disk before the scene is loaded.
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // The cases fail at successive stages: opening the file, parsing it, finding an object at the
    // top, and checking a field. The last one shows that a file gets the same field errors as a
    // scene given directly.
    struct Case {
        QString path;
        const char* named;
    } cases[] = {
        {dir.filePath("missing.json"), "cannot open"},
        {write("broken.json", "{\"displays\": ["), "not JSON"},
        {write("array.json", "[]"), "expected a JSON object"},
        {write("bad.json", "{\"displays\": [{\"id\": \"one\"}]}"), "displays[0].id"},
    };
    // With the default scene loaded first, the three displays checked after each failure show that
    // it was not replaced.
    sim.loadDefaultScene();
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(sim.loadSceneFile(c.path, &error)) << c.named;
        EXPECT_TRUE(error.contains(QLatin1String(c.named))) << error.toStdString();
        EXPECT_EQ(sim.displays.size(), 3u);
    }
}

} // namespace
