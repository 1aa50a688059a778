// Keeping `trusted` in step with the Accessibility permission.

#include "SimFixture.h"
#include "core/Control.h"

namespace {

// Each test sets the simulated permission before it builds a controller, because the controller
// reads it on construction.
class TrustTest : public SimTest {
protected:
    std::optional<Defaults> store = Defaults::suite(QStringLiteral("Quorvel.TrustTest"));
};

TEST_F(TrustTest, CheckTrustSignalsAndClearsTheNoteOnlyOnAChange)
{
    sim.trusted = false;
    Control c(store);
    EXPECT_FALSE(*c.trusted);
    c.windowNote = QStringLiteral("note");
    int changes = 0;
    // Connected after the note is set, so the counter starts clean and an unchanged permission
    // must leave it at 0.
    QObject::connect(&c, &Observable::objectWillChange, [&] { ++changes; });

    c.checkTrust();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(*c.windowNote, QStringLiteral("note"));

    // Granting and withdrawing are both changes, so the note is set again each round and must be
    // cleared each time.
    for (bool permission : {true, false}) {
        sim.trusted = permission;
        c.windowNote = QStringLiteral("note");
        c.checkTrust();
        EXPECT_EQ(*c.trusted, permission);
        EXPECT_EQ(*c.windowNote, QString());
    }
}

TEST_F(TrustTest, RequestTrustPromptsThenReReads)
{
    sim.trusted = false;
    Control c(store);
    c.requestTrust();
    EXPECT_EQ(sim.promptsShown, 1);
    EXPECT_FALSE(*c.trusted);

    // The first prompt was left unanswered; after this one the new permission must be visible as
    // soon as the call returns.
    sim.trustAfterPrompt = true;
    c.requestTrust();
    EXPECT_EQ(sim.promptsShown, 2);
    EXPECT_TRUE(*c.trusted);
}

} // namespace
