// The controller's state: the settings it reads when built and writes back when they
// change, the observers of its published properties, and the self-clearing status line.

#include "core/Control.h"

#include "platform/Platform.h"
#include "saturation/Saturation.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace {

// Whether `text` ends with `suffix` as whole characters: canonically equivalent texts
// compare equal, and the suffix must start where a character starts.
bool endsWithCharacters(const QString& text, const QString& suffix)
{
    const QString t = text.normalized(QString::NormalizationForm_C);
    const QString s = suffix.normalized(QString::NormalizationForm_C);
    if (!t.endsWith(s)) return false;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, t);
    characters.setPosition(int(t.size() - s.size()));
    return characters.isAtBoundary();
}

// What the user is told, once per run, when a store cannot keep what they set.
QString storeProblemText(Defaults::StoreProblem problem)
{
    switch (problem) {
    case Defaults::StoreProblem::MovedAside: return QStringLiteral("설정 파일 손상 · 사본을 보관하고 새로 시작합니다.");
    case Defaults::StoreProblem::Unreadable: return QStringLiteral("설정 파일을 읽을 수 없어 변경 사항을 저장하지 않습니다.");
    case Defaults::StoreProblem::NotSaved: return QStringLiteral("설정 저장 실패 · 변경 사항은 이번 실행에만 유지됩니다.");
    }
    return QString();
}

void storeBool(const Defaults& store, const char* key, bool value)
{
    Defaults handle = store;
    handle.set(QString::fromLatin1(key), PlistValue(value));
}

} // namespace

Control::~Control()
{
    // The saturation objects announce nothing any more once the controller goes.
    for (auto& [id, connection] : watchers) disconnect(connection);
    watchers.clear();
    timer.invalidate();
    Defaults::stopProblems(storeProblems);
    if (statusExpiry) statusExpiry->cancel();
    if (sessionWrite) sessionWrite->cancel();
    if (confirmation) delete confirmation.data();
    streamedFX.clear();
    nativeFX.clear();
}

bool Control::readSetting(const char* key, SettingRead how, bool fallback)
{
    const Defaults store = Defaults::standard();
    const QString name = QString::fromLatin1(key);
    if (how == SettingRead::BoolGetter) return store.object(name).isValid() ? store.boolForKey(name) : fallback;
    // A value that is present but not a Boolean counts as absent.
    const PlistValue value = store.object(name);
    return value.isBool() ? value.toBool() : fallback;
}

bool Control::readTrust()
{
    return hasPlatform() && platform().accessibility().isProcessTrusted();
}

LookBook Control::makeBook(const std::optional<Defaults>& testStore)
{
    return LookBook{testStore ? *testStore : Defaults::standard()};
}

void Control::installObservers()
{
    resumeLast.observe([this](const bool&) { storeBool(book.db, "resumeLast", resumeLast); });
    restoreOriginal.observe([this](const bool&) { storeBool(book.db, "restoreOriginal", restoreOriginal); });
    confirmChanges.observe([this](const bool&) { storeBool(book.db, "confirmChanges", confirmChanges); });
    selectedChartOnly.observe([this](const bool&) {
        storeBool(book.db, "selectedChartOnly", selectedChartOnly);
        updateChart();
    });
    chart.observe([this](const qint64&) { updateChart(); });
    selected.observe([this](const DisplayID&) {
        if (chart != 0) updateChart();
    });
    // Always the standard store, also under a test store.
    expandedRGB.observe([this](const bool&) {
        storeBool(Defaults::standard(), "expandedRGB", expandedRGB);
        if (resizeRGB) resizeRGB();
    });
    showLooks.observe([this](const bool& before) {
        if (before != showLooks && resizeRGB) resizeRGB();
    });
    status.observe([this](const QString& before) { statusChanged(before); });
    // Told on the next turn, so that the text of the action that met the problem does not
    // cover it.
    const QPointer<Control> weak(this);
    storeProblems = Defaults::onProblem([weak](Defaults::StoreProblem problem) {
        if (!weak || !hasPlatform()) return;
        platform().scheduler().after(0.0, [weak, problem]() {
            if (!weak) return;
            weak->unseenProblem = storeProblemText(problem);
            weak->status = weak->unseenProblem;
        });
    });
    activeLooks.observe([this](const std::map<QString, QUuid>&) { sessionChanged(); });
}

// Every write of a non-empty text gets its own full delay; an empty text cancels the
// pending clearing. The standing notice returns whenever the line empties and never expires.
// A store problem not yet seen returns too, while the line is not on screen, and its delay
// runs only while it is.
void Control::statusChanged(const QString& before)
{
    const auto stop = [this] {
        if (statusExpiry) statusExpiry->cancel();
        statusExpiry.reset();
    };
    // A problem cleared while the user could read it (a display selected, say) has been told.
    if (status->isEmpty() && statusShown && !unseenProblem.isEmpty() && before == unseenProblem) unseenProblem.clear();
    if (status->isEmpty()) {
        stop();
        const QString& back = unseenProblem.isEmpty() ? standingNotice : unseenProblem;
        if (!back.isEmpty()) status = back;
        return;
    }
    const bool problem = !unseenProblem.isEmpty() && status.get() == unseenProblem;
    if (status.get() == standingNotice || (problem && !statusShown)) {
        stop();
        return;
    }
    const double delay = isCompletionText(status) ? 1.6 : 5.0;
    statusDeadline = platform().scheduler().now() + delay;
    statusProblem = problem;
    // Every step of a drag writes its text again: a pending wake-up that comes no later
    // than the new deadline is kept and waits again for the rest, so a step starts no timer.
    if (statusExpiry && !statusExpiry->isCancelled() && statusWakeAt <= statusDeadline) return;
    scheduleStatusExpiry(delay);
}

void Control::scheduleStatusExpiry(double delay)
{
    if (statusExpiry) statusExpiry->cancel();
    Scheduler& scheduler = platform().scheduler();
    statusWakeAt = scheduler.now() + delay;
    const QPointer<Control> weak(this);
    statusExpiry = scheduler.after(delay, [weak]() {
        if (weak) weak->statusExpired();
    });
}

void Control::statusExpired()
{
    statusExpiry.reset();
    // Less than a millisecond early is due: the real scheduler counts in milliseconds.
    const double left = statusDeadline - platform().scheduler().now();
    if (left > 0.001) {
        scheduleStatusExpiry(left);
        return;
    }
    if (statusProblem) unseenProblem.clear();
    status = QString();
}

void Control::statusOnScreen(bool shown)
{
    if (shown == statusShown) return;
    statusShown = shown;
    // A problem in the line starts its delay when the line shows and waits again, for a
    // full delay, when it goes before the delay has run.
    if (!unseenProblem.isEmpty() && status.get() == unseenProblem) statusChanged(status);
}

bool Control::isCompletionText(const QString& text)
{
    // The text of every slider step first, as it stands: it needs no normalising.
    const QString applied = QStringLiteral("화면에 적용됨");
    return text == applied || endsWithCharacters(text, QStringLiteral("완료"))
        || text.normalized(QString::NormalizationForm_C) == applied || endsWithCharacters(text, QStringLiteral("적용"));
}
