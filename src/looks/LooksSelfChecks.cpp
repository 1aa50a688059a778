// The self-checks of the look model's grouping and kinds, the export file with its merge
// rules and the undo history over the looks store, and a workspace look's round trip.

#include "core/Control.h"
#include "core/SelfCheck.h"
#include "core/Tables.h"
#include "looks/Look.h"
#include "looks/PresetFile.h"
#include "looks/Workspace.h"

#include <QJsonDocument>
#include <QUuid>

namespace {

// Works on its own copy, so a call on the shared `neutral` leaves it unchanged. The index must lie
// within the vector, since nothing checks it here.
std::vector<double> with(std::vector<double> v, std::size_t i, double x)
{
    v[i] = x;
    return v;
}

// A value that must be there ends the run when it is not.
template <typename T>
T present(std::optional<T> value, const char* what)
{
    require(value.has_value(), what);
    return std::move(*value);
}

// Encodes the file compactly and decodes it again, as another program would read it.
PresetFile roundTrip(const PresetFile& file, const char* what)
{
    return present(PresetFile::decode(present(file.encode(false), what)), what);
}

// Removes a scratch suite on every way out of the check that created it.
struct ScratchSuite {
    // Holds only the name; the store opened under it is a separate object that should be gone
    // before this one is destroyed.
    QString name;
    ~ScratchSuite() { Defaults::removePersistentDomain(name); }
};

} // namespace

void Look::groupTests()
{
    const ProfilePart A{QStringLiteral("A"), QStringLiteral("맥북"), neutral, 1};
    const ProfilePart B{QStringLiteral("B"), QStringLiteral("외장"), with(neutral, 1, 41), 0.8};
    Look edit{QUuid::createUuid(), QStringLiteral("편집"), with(neutral, 1, 41), 1,
              std::vector<ProfilePart>{A, B}, std::nullopt, std::nullopt};
    // The argument holds the tokens that are present, while the answer holds names: only token A
    // is given, so part B is reported as 외장.
    require(edit.missing({QStringLiteral("A")}) == std::vector<QString>{QStringLiteral("외장")},
            "Look.groupTests: missing monitor of a two-part look");
    // Tokens may come in any order, and one without a part in the look (C here) adds nothing to
    // the answer.
    require(edit.missing({QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}).empty(),
            "Look.groupTests: nothing missing");

    const ProfilePart C{QStringLiteral("C"), QStringLiteral("외장2"), neutral, 1};
    const Look three{QUuid::createUuid(), QStringLiteral("3"), with(neutral, 1, 41), 1,
                     std::vector<ProfilePart>{A, B, C}, std::nullopt, std::nullopt};
    // The tokens are passed as C, B, D but the parts must come back as B, C: the look's own order
    // decides, and D matches no part.
    require(three.connected({QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("D")}) ==
                std::vector<ProfilePart>{B, C},
            "Look.groupTests: two of three connected, in stored order");
    require(three.connected({QStringLiteral("B")}) == std::vector<ProfilePart>{B}, "Look.groupTests: one of three");
    require(three.connected({QStringLiteral("D")}).empty(), "Look.groupTests: unrelated screen");
    require(three.connected({QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}) ==
                std::vector<ProfilePart>{A, B, C},
            "Look.groupTests: all reconnected, in stored order");
    passed("Clamshell 2/3, 1/3, unrelated screen and reconnect passed");

    // Each pass checks one state of the look and then prepares the next. Pass one has parts and no
    // calibration; pass two has both and must still be of the first kind; pass three has neither
    // and must be of the second kind. The calibration set at the end of pass three is not looked
    // at again.
    for (const char* expected : {"다중 모니터", "다중 모니터", "개별 모니터"}) {
        const QJsonObject encoded = present(edit.toJson(), "Look.groupTests: look encodes");
        // The look goes through real JSON bytes instead of staying a `QJsonObject`, so the check
        // also covers what the text form does to its numbers and strings.
        const QByteArray bytes = QJsonDocument(encoded).toJson(QJsonDocument::Compact);
        const Look decoded = present(Look::fromJson(QJsonDocument::fromJson(bytes).object()),
                                     "Look.groupTests: look decodes");
        require(decoded == edit, "Look.groupTests: decoded look equals the encoded one");
        require(decoded.kind() == QString::fromUtf8(expected), "Look.groupTests: kind");
        if (!edit.calibration) {
            edit.calibration = referenceSeconds(QDateTime::currentDateTimeUtc());
        } else {
            edit.calibration.reset();
            edit.parts.reset();
        }
    }
    passed("Group assignment, missing monitors and saved categories passed");
}

void PresetFile::test()
{
    const ProfilePart A{QStringLiteral("a"), QStringLiteral("A"), neutral, 1};
    // Shares its token with A and differs in one value, so it stands for a new version of the same
    // monitor's part.
    const ProfilePart A2{QStringLiteral("a"), QStringLiteral("A"), with(neutral, 13, 5), 1};
    const ProfilePart B{QStringLiteral("b"), QStringLiteral("B"), neutral, 1};
    const Look one{QUuid::createUuid(), QStringLiteral("One"), neutral, 1, std::vector<ProfilePart>{A, B},
                   std::nullopt, std::nullopt};

    const Look one2 = present(one.replacing({A2}), "PresetFile.test: offline overwrite gives a look");
    require(one2.id == one.id && one2.parts == std::vector<ProfilePart>{A2, B},
            "PresetFile.test: offline overwrite keeps the absent monitor's part");
    require(!one.replacing({}), "PresetFile.test: overwrite without parts gives no look");
    // An empty vector has neither 13 nor 14 values, so normalising leaves it empty and the length
    // check then refuses the look.
    Look bad = one2;
    bad.values.clear();

    // Both looks in the file carry the same id and name and differ only in the part for token a.
    const PresetFile file = roundTrip(PresetFile{1, {one, one2}}, "PresetFile.test: file round trip");
    // Merged into a list that already holds `one`, the file's first look matches in content and is
    // skipped. The second matches in id and name but not in parts, so it is added as a look of its
    // own with both renewed: one existing look plus one new look gives two.
    const std::vector<Look> merged = present(file.merging({one}), "PresetFile.test: merge");
    require(merged.size() == 2 && merged[0] == one, "PresetFile.test: duplicate skipped");
    require(merged[1].id != one.id && merged[1].name != QStringLiteral("One"),
            "PresetFile.test: colliding id and name renewed");
    require(!PresetFile{1, {bad}}.merging(merged), "PresetFile.test: invalid import rejected");

    // Declared before the store and the control, so it is destroyed after them and the domain is
    // removed once neither is alive. The fresh UUID keeps runs from sharing entries.
    const ScratchSuite suite{QStringLiteral("Quorvel.Undo.") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()};
    const std::optional<Defaults> store = Defaults::suite(suite.name);
    require(store.has_value(), "PresetFile.test: scratch store opens");
    Control c(store);
    // The three commits take the list from empty to {one}, then {one2}, then empty again. The undo
    // steps below walk back through {one2} and {one} to the empty start, so the order of the
    // commits fixes what each step must restore.
    require(c.commit({one}), "PresetFile.test: save committed");
    require(c.commit({one2}), "PresetFile.test: overwrite committed");
    require(c.commit({}), "PresetFile.test: delete committed");
    c.undoStep();
    require(*c.looks == std::vector<Look>{one2}, "PresetFile.test: delete undone");
    c.undoStep();
    // Read through the book this time, not from `c.looks`: an undo must also reach what is stored,
    // not just the list in memory.
    const auto stored = c.book.items();
    require(stored.ok(), "PresetFile.test: unexpected error reading the scratch store");
    require(stored.value() == std::vector<Look>{one}, "PresetFile.test: overwrite undone in the store");
    c.undoStep();
    require(c.looks->empty() && c.history->empty(), "PresetFile.test: save undone, history used up");
    // The history is empty at this point, so 55 entries exceed the limit by five and exactly 50
    // must remain. The check on the line above is what makes this count exact.
    for (int i = 0; i < 55; ++i) c.remember([](Control&) { return true; });
    require(c.history->size() == 50, "PresetFile.test: history keeps 50 entries");

    passed("50-step history, delete, overwrite and save undo passed");
    passed("JSON roundtrip, collision, invalid import, offline overwrite passed");
}

void Workspace::test()
{
    // Token a appears as the display, as the host and as the only part of `desk`. Merging refuses
    // a workspace whose display tokens differ from the part tokens, and `valid` wants the host
    // among the displays once a ratio is set, so changing one of them means changing all three.
    Workspace W{{{QStringLiteral("a"), Screen{QStringLiteral("1920 × 1080"), QStringLiteral("60 Hz"), 0, 0}}},
                true, true, true, QStringLiteral("a"), 70, true, false};
    // The 14-value layout, used for both the look and its part. Decoding keeps the length as it
    // is; merging pads both to 17, and the result equals `neutral` because its last three values
    // are zero.
    const std::vector<double> shortVector(neutral.begin(), neutral.begin() + 14);
    const Look desk{QUuid::createUuid(), QStringLiteral("Desk"), shortVector, 1,
                    std::vector<ProfilePart>{ProfilePart{QStringLiteral("a"), QStringLiteral("A"), shortVector, 1}},
                    std::nullopt, W};

    const PresetFile file = roundTrip(PresetFile{1, {desk}}, "Workspace.test: file round trip");
    const std::vector<Look> merged = present(file.merging({}), "Workspace.test: merge");
    require(!merged.empty() && merged[0].workspace == W, "Workspace.test: workspace survives the file");
    require(merged[0].parts && !merged[0].parts->empty() && (*merged[0].parts)[0].values == neutral,
            "Workspace.test: part values padded to 17");
    require(merged[0].values == neutral, "Workspace.test: look values padded to 17");
    // Changed only after the comparison with `W` above. Everything else in it still satisfies
    // `valid`, so the ratio alone causes the refusal.
    W.percent = 99;
    require(!W.valid(), "Workspace.test: a ratio outside the offered ones is invalid");
}
