// The program itself on the real server: started with a correction to resume, it adjusts
// the outputs; SIGTERM ends it cleanly and leaves the original ramps on every output.

#include "ProgramEnvironment.h"
#include "X11ServerTest.h"

#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/PropertyList.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <functional>
#include <QTemporaryDir>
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
