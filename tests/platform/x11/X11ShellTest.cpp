// The program itself on the real server: started with a correction to resume, it adjusts
// the outputs; SIGTERM ends it cleanly and leaves the original ramps on every output.

#include "ProgramEnvironment.h"
#include "X11ServerTest.h"

#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/PropertyList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

namespace {

const QStringList outputs{QStringLiteral("DUMMY0"), QStringLiteral("DUMMY1"), QStringLiteral("DUMMY2")};

XProbe::Ramp bent(std::size_t size, double exponent)
{
    XProbe::Ramp r;
    for (std::size_t i = 0; i < size; ++i) {
        const double x = double(i) / double(size - 1);
        const auto v = static_cast<unsigned short>(std::lround(65535.0 * std::pow(x, exponent)));
        r.red.push_back(v);
        r.green.push_back(v);
        r.blue.push_back(static_cast<unsigned short>(std::lround(v * 0.9)));
    }
    return r;
}

bool same(const XProbe::Ramp& a, const XProbe::Ramp& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Writes the program's standard store in `folder`: resume the last adjustments, and one
// remembered vector per token.
void writeStore(const QString& folder, const std::map<QString, std::vector<double>>& memory)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    Defaults::forgetLoadedDomainsForTesting();
    Defaults store = Defaults::standard();
    store.set(QStringLiteral("resumeLast"), PlistValue(true));
    PlistValue::Dictionary root;
    for (const auto& [token, values] : memory) root.emplace(token, SavedAdjustment{values, 1, std::nullopt, std::nullopt}.encode());
    const std::optional<QByteArray> bytes = PropertyList::encodeBinary(PlistValue(std::move(root)));
    if (bytes) store.set(QStringLiteral("lastAdjustments"), PlistValue(*bytes));
    Defaults::forgetLoadedDomainsForTesting();
    qputenv("XDG_CONFIG_HOME", previous);
}

// How many remembered displays in the program's standard store in `folder` keep a
// retained base.
int retainedBases(const QString& folder)
{
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    Defaults::forgetLoadedDomainsForTesting();
    const std::optional<PlistValue> root =
        PropertyList::decode(Defaults::standard().dataForKey(QStringLiteral("lastAdjustments")));
    Defaults::forgetLoadedDomainsForTesting();
    qputenv("XDG_CONFIG_HOME", previous);
    int n = 0;
    if (root)
        for (const auto& [token, value] : root->toDictionary())
            if (const std::optional<SavedAdjustment> entry = SavedAdjustment::decode(value); entry && entry->retainedBase) ++n;
    return n;
}

} // namespace

// The program on the fixture's server, its store in a folder of its own.
class ProgramOnServerTest : public X11ServerTest {
protected:
    // Gives every output an original ramp of its own (bent by `exponent`, growing by `step`
    // per output) and remembers the vector `v` for each in the store, with resumeLast on.
    void prepare(double exponent, double step, const std::vector<double>& v)
    {
        for (const QString& name : outputs) {
            const unsigned long crtc = probe->output(name).crtc;
            const XProbe::Ramp original = bent(probe->gamma(crtc).red.size(), exponent);
            exponent += step;
            probe->setGamma(crtc, original);
            originals[name] = original;
            const std::optional<QUuid> token = desktop->uuid(id(name));
            ASSERT_TRUE(token);
            memory[token->toString(QUuid::WithoutBraces).toUpper()] = v;
        }
        ASSERT_TRUE(folder.isValid());
        writeStore(folder.path(), memory);
        env = programEnvironment(folder.path());
        env.insert(QStringLiteral("QUORVEL_PLATFORM"), QStringLiteral("x11"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }

    bool everyOutputAdjusted()
    {
        for (const QString& name : outputs)
            if (same(probe->gamma(probe->output(name).crtc), originals[name])) return false;
        return true;
    }

    // Starts the program and waits (a loaded machine may take a while) until `ready` holds
    // while it runs.
    bool start(QProcess& program, const std::function<bool()>& ready)
    {
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVEL_BINARY), {});
        if (!program.waitForStarted()) return false;
        QDeadlineTimer deadline(20000);
        while (program.state() == QProcess::Running && !ready() && !deadline.hasExpired()) program.waitForFinished(20);
        return program.state() == QProcess::Running && ready();
    }

    std::map<QString, XProbe::Ramp> originals;
    std::map<QString, std::vector<double>> memory;
    QTemporaryDir folder;
    QProcessEnvironment env;
};

TEST_F(ProgramOnServerTest, TerminationSignalLeavesTheOriginalRampsOnEveryOutput)
{
    std::vector<double> v = neutral;
    v[0] = 70; // brightness
    v[6] = 30; // colour temperature
    prepare(1.1, 0.15, v);

    // The program resumes the remembered correction on every output.
    QProcess program;
    if (!start(program, [&] { return everyOutputAdjusted(); })) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the program did not adjust every output: " << program.readAllStandardError().toStdString();
    }

    // terminate() sends SIGTERM, and only to the child this test started.
    ASSERT_GT(program.processId(), 0);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    for (const QString& name : outputs)
        EXPECT_TRUE(same(probe->gamma(probe->output(name).crtc), originals[name])) << name.toStdString();
    EXPECT_TRUE(probe->resetLayout());
}

// Killed without a chance to clean up, the program leaves the adjusted ramps on the outputs;
// the next start must still know the originals, so that its quit puts them back instead of
// the adjusted ramps, and resuming does not dim what is already dimmed.
TEST_F(ProgramOnServerTest, KilledProgramLeavesTheOriginalRampsRecoverable)
{
    std::vector<double> v = neutral;
    v[0] = 56; // brightness
    prepare(1.05, 0.2, v);

    // First run: it resumes the dimmed outputs and, soon after, remembers their originals.
    std::map<QString, XProbe::Ramp> dimmed;
    {
        QProcess program;
        const bool ready = start(program, [&] {
            return everyOutputAdjusted() && retainedBases(folder.path()) == int(outputs.size());
        });
        if (!ready) {
            program.kill();
            program.waitForFinished(5000);
            FAIL() << "the first run did not adjust and remember every output: "
                   << program.readAllStandardError().toStdString();
        }
        ASSERT_GT(program.processId(), 0);
        program.kill(); // SIGKILL, to the child this test started only
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::CrashExit);
        for (const QString& name : outputs) dimmed[name] = probe->gamma(probe->output(name).crtc);
    }
    ASSERT_TRUE(everyOutputAdjusted()) << "a killed program cannot put anything back";

    // Second run: it starts from the true originals, so the outputs show the same dimmed
    // ramps as before (not dimmed twice); its normal quit restores the originals.
    QProcess program;
    bool settled = start(program, [&] { return everyOutputAdjusted(); });
    // The recovery passes run over 4 s after the start; the ramps must stay as they were.
    for (int i = 0; settled && i < 250 && program.state() == QProcess::Running; ++i) program.waitForFinished(20);
    settled = settled && program.state() == QProcess::Running;
    if (!settled) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the second run did not start: " << program.readAllStandardError().toStdString();
    }
    for (const QString& name : outputs)
        EXPECT_TRUE(same(probe->gamma(probe->output(name).crtc), dimmed[name])) << name.toStdString() << " dimmed again";
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    for (const QString& name : outputs)
        EXPECT_TRUE(same(probe->gamma(probe->output(name).crtc), originals[name])) << name.toStdString();
    EXPECT_TRUE(probe->resetLayout());
}

// The program as a user runs it: its panel on the server, a click on the brightness slider,
// and the program killed at once or a little later, before or after its session memory
// caught up with the click. The next start must still know the originals: its quit puts
// them back byte for byte.
class ProgramKilledAfterAClickTest : public ProgramOnServerTest {
protected:
    void SetUp() override
    {
        ProgramOnServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        prepare(1.15, 0.1, neutral);
        // Every start begins at 100 %, and quitting restores the originals.
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
        Defaults::forgetLoadedDomainsForTesting();
        Defaults store = Defaults::standard();
        store.set(QStringLiteral("resumeLast"), PlistValue(false));
        store.set(QStringLiteral("restoreOriginal"), PlistValue(true));
        store.remove(QStringLiteral("lastAdjustments"));
        Defaults::forgetLoadedDomainsForTesting();
        qputenv("XDG_CONFIG_HOME", previous);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }

    // Another start of the program: it asks the running copy for its panel and ends.
    bool present()
    {
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(QUORVEL_BINARY), {});
        const bool ended = second.waitForFinished(20000);
        if (ended && second.exitCode() != 0) ADD_FAILURE() << second.readAllStandardError().toStdString();
        return ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
    }

    // The frame of the program's panel once it shows (a tall window of the program's own).
    std::optional<Rect> panelOf(const QProcess& program)
    {
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            for (unsigned long w : probe->clientsOf(program.processId()))
                if (const std::optional<Rect> f = probe->frame(w); f && f->height() > 600) return f;
            QThread::msleep(20);
        }
        return std::nullopt;
    }

    // Starts the program and brings its panel up; the panel's frame.
    std::optional<Rect> startWithPanel(QProcess& program)
    {
        // Running once it listens; a second start before that could be the one that runs.
        // (A killed copy's socket is left behind: it goes first, so only a new one counts.)
        const QString socket = QDir(folder.path()).filePath(QStringLiteral("quorvel.socket"));
        QFile::remove(socket);
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QUORVEL_BINARY), {});
        if (!program.waitForStarted()) return std::nullopt;
        QDeadlineTimer listening(20000);
        while (!QFileInfo::exists(socket) && program.state() == QProcess::Running && !listening.hasExpired())
            program.waitForFinished(10);
        if (!present()) {
            ADD_FAILURE() << "a second start did not end successfully";
            return std::nullopt;
        }
        return panelOf(program);
    }

    bool showsOriginals()
    {
        for (const QString& name : outputs)
            if (!same(probe->gamma(probe->output(name).crtc), originals[name])) return false;
        return true;
    }

    static void stop(QProcess& program)
    {
        program.kill();
        program.waitForFinished(5000);
    }
};

TEST_F(ProgramKilledAfterAClickTest, OriginalRampsComeBackWheneverTheKillCame)
{
    const unsigned long crtc = probe->output(QStringLiteral("DUMMY0")).crtc;
    int trial = 0;
    for (const double delay : {0.0, 0.05, 0.3, 0.7, 1.5}) {
        SCOPED_TRACE(testing::Message() << "killed " << delay << " s after the click");
        // Two clicks on the brightness slider, the second one killed after `delay`: the
        // first change may already be in the memory, the second not yet.
        QProcess program;
        const std::optional<Rect> panel = startWithPanel(program);
        if (!panel) {
            stop(program);
            FAIL() << "the panel did not show: " << program.readAllStandardError().toStdString();
        }
        const int sliderY = int(panel->minY()) + 348;
        const int sliderX = int(panel->minX()) + 84;
        XProbe::Ramp before = probe->gamma(crtc);
        for (const int percent : {60, 25 + 5 * (trial++)}) {
            probe->click(sliderX + 172 * percent / 100, sliderY);
            QDeadlineTimer changed(10000);
            while (same(probe->gamma(crtc), before) && !changed.hasExpired()) QThread::msleep(2);
            if (changed.hasExpired()) {
                stop(program);
                FAIL() << "the click changed nothing";
            }
            before = probe->gamma(crtc);
        }
        QThread::usleep(static_cast<unsigned long>(delay * 1e6));
        stop(program); // SIGKILL, to the child this test started only
        ASSERT_FALSE(same(probe->gamma(crtc), originals[QStringLiteral("DUMMY0")])) << "a kill puts nothing back";

        // The next start, brought up as a user would, and its normal quit.
        QProcess next;
        if (!startWithPanel(next)) {
            stop(next);
            FAIL() << "the next start did not show its panel: " << next.readAllStandardError().toStdString();
        }
        next.terminate();
        ASSERT_TRUE(next.waitForFinished(10000));
        EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
        EXPECT_TRUE(showsOriginals());
        for (const QString& name : outputs) probe->setGamma(probe->output(name).crtc, originals[name]);
    }
    EXPECT_TRUE(probe->rootRecords().isEmpty()) << probe->rootRecords().join(u' ').toStdString();
}

// The memory the program shares with the X server: mappings of segments the server
// created (MIT-SHM 1.2) or System V segments (earlier versions).
QStringList sharedWithServer(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList shared;
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("unreadable")};
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/memfd:xorg") || line.contains("/SYSV")) shared << QString::fromLatin1(line);
    return shared;
}

// Shown and painted after a click on its slider, the panel has sent its pixels inside its
// requests: painting again never waits for the server to be done with shared pixels.
TEST_F(ProgramKilledAfterAClickTest, ThePanelSendsItsPixelsWithoutSharedMemory)
{
    env.remove(QStringLiteral("QT_XCB_NO_MITSHM")); // as a user starts it
    const unsigned long crtc = probe->output(QStringLiteral("DUMMY0")).crtc;
    QProcess program;
    const std::optional<Rect> panel = startWithPanel(program);
    if (!panel) {
        stop(program);
        FAIL() << "the panel did not show: " << program.readAllStandardError().toStdString();
    }
    const XProbe::Ramp before = probe->gamma(crtc);
    probe->click(int(panel->minX()) + 84 + 172 * 40 / 100, int(panel->minY()) + 348);
    QDeadlineTimer changed(10000);
    while (same(probe->gamma(crtc), before) && !changed.hasExpired()) QThread::msleep(2);
    EXPECT_FALSE(changed.hasExpired()) << "the click changed nothing";
    QThread::msleep(200); // the repaint after the change
    EXPECT_EQ(sharedWithServer(program.processId()), QStringList());
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(showsOriginals());
}

// Two copies started at the same moment, both with a correction to resume: one runs and
// the other ends at once, so that neither takes the other's adjusted ramps for originals.
TEST_F(ProgramOnServerTest, TwoCopiesStartedTogetherLeaveOneRunning)
{
    std::vector<double> v = neutral;
    v[0] = 65; // brightness
    prepare(1.2, 0.1, v);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        QProcess copies[2];
        for (QProcess& c : copies) c.setProcessEnvironment(env);
        for (QProcess& c : copies) c.start(QStringLiteral(QUORVEL_BINARY), {});
        for (QProcess& c : copies) ASSERT_TRUE(c.waitForStarted());
        // One of them ends by itself, successfully; the other adjusts every output.
        QDeadlineTimer deadline(20000);
        auto running = [&] { return int(copies[0].state() == QProcess::Running) + int(copies[1].state() == QProcess::Running); };
        while (running() == 2 && !deadline.hasExpired())
            for (QProcess& c : copies) c.waitForFinished(10);
        while (!everyOutputAdjusted() && !deadline.hasExpired()) QThread::msleep(20);
        QThread::msleep(300); // a second copy that kept running would have adjusted by now too
        const int left = running();
        for (QProcess& c : copies) {
            if (c.state() != QProcess::Running) {
                EXPECT_EQ(c.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(c.exitCode(), 0) << c.readAllStandardError().toStdString();
            }
            c.terminate(); // SIGTERM to the copies this test started
        }
        for (QProcess& c : copies)
            if (c.state() != QProcess::NotRunning) ASSERT_TRUE(c.waitForFinished(10000));
        EXPECT_EQ(left, 1) << "exactly one copy keeps running";
        for (const QString& name : outputs)
            EXPECT_TRUE(same(probe->gamma(probe->output(name).crtc), originals[name])) << name.toStdString();
        for (const QString& name : outputs) probe->setGamma(probe->output(name).crtc, originals[name]);
    }
}
