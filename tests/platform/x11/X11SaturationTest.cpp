// Saturation on the real server through the outputs' "CTM" colour-matrix property: the
// test publishes the property on one dummy output, as a kernel modesetting driver does,
// and reads back through its own connection what the program wrote there.

#include "ProgramEnvironment.h"
#include "X11PlatformTest.h"

#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "looks/Look.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/PropertyList.h"
#include "saturation/Saturation.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

namespace {

const QString withMatrix = QStringLiteral("DUMMY1");
const QString without = QStringLiteral("DUMMY2");
const QString unsupported = QStringLiteral("이 화면은 채도 조절을 지원하지 않습니다 (출력 색 행렬 없음)");

// The driver's layout, written out here on its own: per entry a 64-bit sign-magnitude
// number with 32 fraction bits, low 32-bit item first.
std::vector<unsigned long> items(const std::array<double, 9>& m)
{
    std::vector<unsigned long> out;
    for (double v : m) {
        unsigned long long raw = static_cast<unsigned long long>(std::llround(std::fabs(v) * 4294967296.0));
        if (v < 0 && raw != 0) raw |= 1ull << 63;
        out.push_back(static_cast<unsigned long>(raw & 0xffffffffull));
        out.push_back(static_cast<unsigned long>(raw >> 32));
    }
    return out;
}

std::vector<unsigned long> identity() { return items({1, 0, 0, 0, 1, 0, 0, 0, 1}); }

// The red, green and blue rows of the colour matrix of saturation `s` without a tone.
std::vector<unsigned long> saturated(double s)
{
    const std::array<float, 20> m = Saturation::matrix(neutral, s);
    return items({m[0], m[1], m[2], m[5], m[6], m[7], m[10], m[11], m[12]});
}

class X11Saturation : public X11PlatformTest {
protected:
    // Runs the manual clock and the event loop until `done` holds (at most five seconds).
    bool settleUntil(const std::function<bool()>& done)
    {
        return waitUntil([&] {
            clock.runPending();
            return done();
        });
    }
};

// The matrix the output had before, the identity or one set by the user or another
// program, is what stop puts back.
TEST_F(X11Saturation, HalfSaturationWritesTheMatrixAndStopPutsBackTheOneFromBefore)
{
  for (const std::vector<unsigned long>& before : {identity(), saturated(0.7)}) {
    probe->setCtm(withMatrix, before);
    Saturation s;
    s.update(0.5, id(withMatrix));
    EXPECT_EQ(s.info.get(), QStringLiteral("실시간 보정 준비 중"));
    ASSERT_TRUE(settleUntil([&] { return s.ready.get(); })) << s.info.get().toStdString();
    EXPECT_EQ(s.info.get(), QStringLiteral("채도 적용 중 · 30fps SDR · Esc로 끄기"));
    EXPECT_EQ(probe->ctm(withMatrix), saturated(0.5));
    EXPECT_FALSE(probe->ctm(without)) << "no other output gets a matrix";

    // The receive time-out of the start does not fire once the frame was shown.
    clock.advance(5);
    EXPECT_TRUE(s.ready.get());

    // A new value while running goes straight to the output.
    s.update(0.8, id(withMatrix));
    EXPECT_EQ(probe->ctm(withMatrix), saturated(0.8));

    s.stop();
    EXPECT_EQ(probe->ctm(withMatrix), before);
    EXPECT_EQ(s.value.get(), 1);
  }
}

TEST_F(X11Saturation, EscapeTypedAnywhereTurnsSaturationOff)
{
    probe->setCtm(withMatrix, identity());
    Saturation s;
    s.update(0.5, id(withMatrix));
    ASSERT_TRUE(settleUntil([&] { return s.ready.get(); })) << s.info.get().toStdString();
    // Typed through XTest, as into whichever window has the focus; nothing grabs the key.
    probe->typeChord({QStringLiteral("Escape")});
    ASSERT_TRUE(settleUntil([&] { return !s.screen.get(); }));
    EXPECT_EQ(probe->ctm(withMatrix), identity());
    EXPECT_EQ(s.value.get(), 1);
}

TEST_F(X11Saturation, OutputWithoutMatrixFailsAndChangesNothing)
{
    probe->setCtm(withMatrix, identity());
    Saturation s;
    s.update(0.5, id(without));
    ASSERT_TRUE(settleUntil([&] { return s.info.get() == unsupported; })) << s.info.get().toStdString();
    EXPECT_EQ(s.screen.get(), std::nullopt);
    EXPECT_EQ(s.value.get(), 1);
    EXPECT_FALSE(s.ready.get());
    EXPECT_FALSE(probe->ctm(without));
    EXPECT_EQ(probe->ctm(withMatrix), identity());
}

TEST_F(X11Saturation, LookWithSaturationOnAnOutputWithoutMatrixIsNotReportedAsApplied)
{
    std::unique_ptr<Control> c = makeControl();
    c->select(id(without));
    Look look;
    look.name = QStringLiteral("흐림");
    look.values = neutral;
    look.sat = 0.8;
    c->load(look);
    EXPECT_NE(c->status.get(), QStringLiteral("흐림 · 화면 1대 적용"));
    EXPECT_TRUE(c->status.get().contains(QStringLiteral("채도"))) << c->status.get().toStdString();
    EXPECT_TRUE(c->activeLooks->empty());
    settle();
    clock.runPending();
    EXPECT_FALSE(probe->ctm(without));
}

// The program itself: resumed with a saturation of 0.5 on the output with a matrix, then
// ended by SIGTERM or killed outright.
class X11SaturationProgram : public X11ServerTest {
protected:
    // A store in `folder` that resumes saturation 0.5 on `output`.
    void writeStore(const QString& folder, const QString& output)
    {
        const std::optional<QUuid> token = desktop->uuid(id(output));
        ASSERT_TRUE(token);
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", folder.toUtf8());
        Defaults::forgetLoadedDomainsForTesting();
        Defaults store = Defaults::standard();
        store.set(QStringLiteral("resumeLast"), PlistValue(true));
        PlistValue::Dictionary root;
        root.emplace(token->toString(QUuid::WithoutBraces).toUpper(),
                     SavedAdjustment{neutral, 0.5, std::nullopt, std::nullopt}.encode());
        const std::optional<QByteArray> bytes = PropertyList::encodeBinary(PlistValue(std::move(root)));
        if (bytes) store.set(QStringLiteral("lastAdjustments"), PlistValue(*bytes));
        Defaults::forgetLoadedDomainsForTesting();
        qputenv("XDG_CONFIG_HOME", previous);
    }

    // Starts the program and waits until the output shows saturation 0.5.
    bool startSaturated(QProcess& program, const QString& folder)
    {
        QProcessEnvironment env = programEnvironment(folder);
        env.insert(QStringLiteral("QUORVEL_PLATFORM"), QStringLiteral("x11"));
        env.insert(QStringLiteral("DISPLAY"), display);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVEL_BINARY), {});
        if (!program.waitForStarted()) return false;
        QDeadlineTimer deadline(20000);
        while (program.state() == QProcess::Running && probe->ctm(withMatrix) != saturated(0.5)
               && !deadline.hasExpired())
            program.waitForFinished(20);
        return program.state() == QProcess::Running && probe->ctm(withMatrix) == saturated(0.5);
    }
};

// A matrix set on the output before the program saturated it.
const std::vector<unsigned long>& matrixFromBefore()
{
    static const std::vector<unsigned long> m = saturated(0.7);
    return m;
}

TEST_F(X11SaturationProgram, TerminationSignalPutsBackTheMatrixFromBefore)
{
    probe->setCtm(withMatrix, matrixFromBefore());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeStore(folder.path(), withMatrix);
    QProcess program;
    if (!startSaturated(program, folder.path())) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the program did not saturate the output: " << program.readAllStandardError().toStdString();
    }
    // terminate() sends SIGTERM, and only to the child this test started.
    ASSERT_GT(program.processId(), 0);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(probe->ctm(withMatrix), matrixFromBefore());
    EXPECT_TRUE(probe->rootRecords().isEmpty());
    EXPECT_TRUE(probe->resetLayout());
}

// Killed while saturating: the next start on the same server puts back the matrix from
// before, however that start spells the display, and leaves a matrix that someone else
// set after the kill.
TEST_F(X11SaturationProgram, KilledRunIsPutRightByTheNextStart)
{
    struct Case {
        QString spelling;
        bool changedAfterTheKill;
    };
    for (const Case& k : {Case{display, false}, Case{display + QStringLiteral(".0"), false}, Case{display, true}}) {
        SCOPED_TRACE(testing::Message() << k.spelling.toStdString() << (k.changedAfterTheKill ? ", changed" : ""));
        probe->setCtm(withMatrix, matrixFromBefore());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        writeStore(folder.path(), withMatrix);
        QProcess program;
        const bool saturatedRun = startSaturated(program, folder.path());
        // kill() sends SIGKILL to the child this test started: nothing of the program runs.
        program.kill();
        program.waitForFinished(5000);
        ASSERT_TRUE(saturatedRun) << program.readAllStandardError().toStdString();
        ASSERT_EQ(probe->ctm(withMatrix), saturated(0.5)) << "the killed run left its matrix";
        const std::vector<unsigned long> other = saturated(0.3);
        if (k.changedAfterTheKill) probe->setCtm(withMatrix, other);

        // The next start, in a runtime folder of its own: the record lives on the server.
        desktop.reset();
        QString error;
        desktop = X11Desktop::open(k.spelling, &error);
        ASSERT_TRUE(desktop) << error.toStdString();
        EXPECT_EQ(probe->ctm(withMatrix), k.changedAfterTheKill ? other : matrixFromBefore());
        EXPECT_TRUE(probe->rootRecords().isEmpty()) << "the record is done with";
    }
    EXPECT_TRUE(probe->resetLayout());
}

} // namespace
