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

} // namespace

TEST_F(X11ServerTest, TerminationSignalLeavesTheOriginalRampsOnEveryOutput)
{
    std::map<QString, XProbe::Ramp> originals;
    std::map<QString, std::vector<double>> memory;
    double exponent = 1.1;
    for (const QString& name : outputs) {
        const unsigned long crtc = probe->output(name).crtc;
        const XProbe::Ramp original = bent(probe->gamma(crtc).red.size(), exponent);
        exponent += 0.15;
        probe->setGamma(crtc, original);
        originals[name] = original;
        const std::optional<QUuid> token = desktop->uuid(id(name));
        ASSERT_TRUE(token);
        std::vector<double> v = neutral;
        v[0] = 70; // brightness
        v[6] = 30; // colour temperature
        memory[token->toString(QUuid::WithoutBraces).toUpper()] = v;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writeStore(folder.path(), memory);

    QProcessEnvironment env = programEnvironment(folder.path());
    env.insert(QStringLiteral("QUORVEL_PLATFORM"), QStringLiteral("x11"));
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORVEL_BINARY), {});
    ASSERT_TRUE(program.waitForStarted());

    // The program resumes the remembered correction on every output (a loaded machine may
    // take a while to start it).
    const auto everyOutputAdjusted = [&] {
        for (const QString& name : outputs)
            if (same(probe->gamma(probe->output(name).crtc), originals[name])) return false;
        return true;
    };
    QDeadlineTimer deadline(20000);
    while (program.state() == QProcess::Running && !everyOutputAdjusted() && !deadline.hasExpired())
        program.waitForFinished(20);
    const bool adjusted = program.state() == QProcess::Running && everyOutputAdjusted();
    if (!adjusted) {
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
