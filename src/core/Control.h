#pragma once

// The central controller: one observable object holding every piece of state that the
// shell, the panel views and the feature objects share, and the operations on it. The
// implementation is split by concern:
//   ControlState.cpp    construction of the state, settings observers, status expiry
//   ControlRefresh.cpp  start-up, display refresh, selection
//   ControlColour.cpp   apply, recovery passes, restore on quit
//   ControlSession.cpp  per-display session memory
//   ControlOriginal.cpp the originals kept with the displays' server state
//   ControlUndo.cpp     undo history
//   ControlMode.cpp     mode change with keep-or-revert
//   looks/ControlLooks.cpp, panel/ControlChart.cpp, placement/Control*.cpp: the operations
//   those subsystems add.

#include "core/Curve.h"
#include "core/KeptOriginal.h"
#include "core/Monitor.h"
#include "core/Observable.h"
#include "core/Published.h"
#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "looks/Look.h"
#include "looks/LookBook.h"
#include "placement/DesktopPlacement.h"
#include "placement/VirtualPair.h"
#include "platform/Scheduler.h"
#include "platform/qt/Defaults.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class ChartFeed;
class Saturation;

class Control : public Observable {
    Q_OBJECT
public:
    // The parked colour state of a display unplugged during the run.
    struct DisplayState {
        std::optional<Curve> base;
        std::vector<double> values;
        double saturation = 1;
        bool bypassed = false;
        bool streamed = false;
    };

    using Decision = std::function<void(bool keep)>;
    using UndoEntry = std::function<bool(Control&)>;

    static constexpr int mainPanelLevel = 26;
    static constexpr int modeConfirmationLevel = 27;

    // Builds the controller. With a test store nothing is read from the session memory,
    // no refresh is made and no notification is observed; the settings are still read
    // from the standard store.
    explicit Control(std::optional<Defaults> testStore = std::nullopt);
    ~Control() override;

    // ---- state, in declaration order -------------------------------------------------
    Published<bool> showingPreferences{this, false};
    std::map<QString, SavedAdjustment> waitingSession;
    Published<std::optional<Monitor>> resetTarget{this, std::nullopt};
    Published<bool> resumeLast{this, readSetting("resumeLast", SettingRead::BoolGetter, false)};
    Published<bool> restoreOriginal{this, readSetting("restoreOriginal", SettingRead::ObjectIfBool, true)};
    Published<bool> confirmChanges{this, readSetting("confirmChanges", SettingRead::ObjectIfBool, true)};
    Published<bool> selectedChartOnly{this, readSetting("selectedChartOnly", SettingRead::BoolGetter, false)};
    Decision locationDecision;
    Published<qint64> chart{this, 0};

private:
    std::optional<qint64> helper; // process ID of the running chart companion
    std::optional<int> input;     // write end of the companion's standard input
    QString lastFrame;
    std::vector<qint64> exitingHelpers; // replaced companions, reaped once they end
    std::shared_ptr<ChartFeed> feed;    // keeps the lines sent to `input` whole
    std::vector<std::shared_ptr<ChartFeed>> closingFeeds; // inputs closed once their line is whole

public:
    Published<std::vector<Monitor>> screens{this, {}};
    Published<DisplayID> selected{this, 0};
    Published<std::vector<DisplayMode>> modes{this, {}};
    Published<std::optional<DisplayMode>> current{this, std::nullopt};
    Published<std::vector<double>> p{this, neutral};

private:
    std::optional<WorkItem> statusExpiry;
    // When the status line's text clears, on the scheduler's clock; when the pending wake-up
    // comes; and whether the text is the store problem that clears with it.
    double statusDeadline = 0;
    double statusWakeAt = 0;
    bool statusProblem = false;
    void scheduleStatusExpiry(double delay);
    void statusExpired();
    int storeProblems = 0; // the store's problem handler, see installObservers
    // A store problem's text until it has stood in the status line on screen for its full
    // delay: found while the panel is closed (at start-up, say), it waits there to be seen.
    QString unseenProblem;
    bool statusShown = false;

public:
    Published<QString> status{this, QString()};
    // A notice that stands in the status line whenever nothing else is said there (a
    // Wayland session, where changes do not reach the real displays); empty for none.
    QString standingNotice;
    // Whether the status line is on screen; the panel's line tells when it shows and hides.
    void statusOnScreen(bool shown);
    Published<bool> bypass{this, false};
    Published<int> seconds{this, 0};

private:
    QPointer<QWidget> confirmation;

public:
    Published<bool> arranging{this, false};
    std::map<DisplayID, std::unique_ptr<Saturation>> nativeFX;
    std::map<DisplayID, QMetaObject::Connection> watchers;
    std::map<QString, QUuid> pendingDisplays;
    Published<std::map<QString, QUuid>> activeLooks{this, {}};
    Published<bool> workspaceSave{this, false};
    Published<bool> includeModes{this, true};
    Published<bool> includeLayout{this, true};
    Published<bool> includeSplit{this, true};
    Decision workspaceDecision;
    QString referencePath;
    std::vector<QPointer<QWidget>> badges;
    QUuid badgeGeneration = QUuid::createUuid();
    Published<bool> multiSave{this, false};
    std::vector<ProfilePart> captured;
    QString sourceToken;
    std::map<DisplayID, std::unique_ptr<Saturation>> streamedFX;
    std::function<void()> resizeRGB;
    Published<bool> expandedRGB{this, readSetting("expandedRGB", SettingRead::ObjectIfBool, true)};
    Published<bool> hidpi{this, false};
    std::map<DisplayID, Curve> bases;
    std::map<DisplayID, std::vector<double>> settings;
    std::set<DisplayID> paused;
    std::optional<std::pair<DisplayID, DisplayMode>> previous;
    RepeatingTimer timer;
    const LookBook book;
    Published<std::vector<Look>> looks{this, {}};
    Published<bool> showLooks{this, false};
    Published<bool> listOpen{this, false}; // a looks-list flag that is only ever cleared
    Published<std::optional<Look>> pendingLook{this, std::nullopt};
    Published<std::optional<QUuid>> savedLook{this, std::nullopt};
    Published<QString> editorError{this, QString()};
    QString sourceName;
    Published<QString> draft{this, QString()};
    Published<std::optional<QUuid>> deleting{this, std::nullopt};
    Published<std::optional<VirtualPair>> virtual_{this, std::nullopt}; // `virtual`
    Published<bool> trusted{this, readTrust()};
    Published<QString> windowNote{this, QString()};
    bool checkingVirtual = false;
    QUuid placementGeneration = QUuid::createUuid();
    std::optional<DesktopPlacement> modePlacement;
    Published<std::optional<QUuid>> replacing{this, std::nullopt};
    Published<std::vector<UndoEntry>> history{this, {}};
    bool undoing = false;
    bool fileDialog = false;
    std::optional<QString> dragKey;
    bool bookError = false;

private:
    std::map<QString, DisplayState> disconnected;
    QUuid recovery = QUuid::createUuid();

public:
    bool closing = false;

    // ---- start-up, refresh and selection ----------------------------------------------
    void refresh();
    void select(DisplayID id);
    QString displayTitle(int position) const;

    // ---- colour -------------------------------------------------------------------------
    void apply();
    void set(const std::vector<double>& values);
    void renderSide(DisplayID id, const std::vector<double>& values, bool bypassed);
    void restoreAll();

    // ---- session memory -----------------------------------------------------------------
    // Writes the memory as it stands at quit.
    void saveSession();
    void resumeSession();
    // Seconds from a change of a display's colour state to the write of the memory.
    static constexpr double sessionWriteDelay = 1.0;

    // ---- mode change with keep-or-revert ------------------------------------------------
    void change(const DisplayMode& mode);
    void confirmMode(const QString& display, const QString& resolution);
    void finish(bool keep);
    static Point confirmationOrigin(Size size, std::optional<Rect> over, Rect in);

    // ---- undo ---------------------------------------------------------------------------
    void remember(UndoEntry action);
    void undoStep();
    // `buttonDown`: whether a mouse button is held, from the event that makes the change;
    // without it the window system is asked.
    void rememberAdjustment(const QString& key = QString(), std::optional<bool> buttonDown = std::nullopt);
    void rememberScreens(const std::vector<Monitor>& monitors);

    // ---- placement, Accessibility and virtual HiDPI ------------------------------------
    void settle(const DesktopPlacement& placement, DisplayID display,
                const std::vector<WindowPlacement>& windows, int pass = 0);
    void checkTrust();
    void requestTrust();
    std::optional<DisplayMode> matchingRetina() const;
    void forceScale();
    void linkVirtual(DisplayID vid, int width, int height, int attempt);
    void endScale();

    // ---- looks ----------------------------------------------------------------------------
    ProfilePart snapshot(const Monitor& monitor) const;
    std::set<QString> availableTokens() const;
    void readLooks();
    void resumePendingLooks();
    void load(const Look& look, std::optional<QString> only = std::nullopt, bool colorOnly = false);
    bool commit(const std::vector<Look>& next);
    // Forgets the look shown on the display with this ID; nothing for an unknown ID.
    void clearActive(DisplayID id);
    // Starts a new look from the selected monitor: captures every monitor and opens the editor.
    void save();
    // Opens the look editor on a look: a new one (empty name) or a stored one to rename.
    void beginEdit(const Look& look);
    // The editor's confirm: stores the new look or the new name, or sets `editorError`.
    void finishEdit();
    // Writes the current colour of the look's connected monitors into it.
    void overwrite(const Look& look);
    // The look row's confirmed delete: the look leaves the list and every active mark.
    void deleteLook(const Look& look);

    // The look active on the selected monitor, if it still exists.
    std::optional<Look> active() const;
    // The same look where it is held in `looks`, without a copy; null when there is none.
    // Valid until `looks` is written.
    const Look* activeLook() const;
    // The ID the selected monitor's active mark names, whether or not that look still exists.
    std::optional<QUuid> activeLookID() const;
    // Whether the monitor's current colour equals what the look stores for it, exactly.
    bool matches(const Look& look, const Monitor& monitor) const;
    // The selected monitor's look state: "기본값", "사용자 설정", or the active look's name
    // with " · 원본 보기" or " · 수정됨" when the monitor no longer shows it as stored.
    QString activeText() const;

    // One import (true) or export (false) of the looks file through the system's file
    // dialog; the outcome goes to the status line.
    void transfer(bool importing);
    // The two halves of a transfer once a file is chosen.
    void importFile(const QString& path);
    void exportFile(const QString& path);
    // Tests answer the file dialog themselves: the function gets whether an import is asked
    // and gives the chosen path, or none for a cancel.
    static void setTransferChooserForTesting(std::function<std::optional<QString>(bool)> chooser);

    // ---- workspaces ---------------------------------------------------------------------
    // The connected monitors that are physical displays (a split's halves left out).
    std::vector<Monitor> physicalScreens() const;
    // The live display setup as a workspace with the three switches; none while virtual
    // HiDPI runs or the split switches, or when the setup cannot be read or is not valid.
    std::optional<Workspace> captureDesk(bool withModes, bool withLayout, bool withSplit) const;
    // A workspace look applied whole: stops a running split, then plans the setup.
    void loadDesk(const Look& look, const Workspace& workspace);
    // Writes the workspace's modes and origins in one transaction and lets the user keep or
    // revert them; colours and split follow a keep.
    void planDesk(const Look& look, const Workspace& workspace, const std::optional<Workspace>& previousSplit);
    // Puts the split settings of a workspace back and, when it names one, starts its split.
    void restoreSplit(const std::optional<Workspace>& workspace);

    // ---- panel ----------------------------------------------------------------------------
    void updateChart();
    // The line the chart companion is given for the current chart state.
    QString chartLine() const;
    // Where the companion lives: "Chart" beside the main executable. Tests point it at a
    // program of their own.
    static QString chartProgram();
    static void setChartProgramForTesting(const QString& path);
    // Asks for a reference image with a file dialog and, when one loads, shows chart 4 with it.
    void pickReference();
    void showPreferences();
    void closePreferences();
    // Shows a numbered badge on the screen of each monitor, numbered in the given order,
    // for three seconds; a newer request replaces the badges.
    void identify(const std::vector<Monitor>& ordered);

private:
    enum class SettingRead { BoolGetter, ObjectIfBool };
    static bool readSetting(const char* key, SettingRead how, bool fallback);
    static bool readTrust();
    static LookBook makeBook(const std::optional<Defaults>& testStore);
    static bool isCompletionText(const QString& text);

    void installObservers();
    void observeSystem();
    void statusChanged(const QString& before);
    void recoverDisplays();
    void scheduleRecovery();
    // The base adjusted by the vector, kept per display for the next recovery pass.
    const Curve& adjustedFor(DisplayID id, const Curve& base, const std::vector<double>& values);
    struct WantedCurve {
        quint64 base = 0; // the stamp of the base it was worked out from
        std::vector<double> values;
        Curve curve;
    };
    std::map<DisplayID, WantedCurve> wantedCurves;

    // originals kept with the server state: before a display's tables first show an
    // adjustment of `base`, and with every write of another vector, the platform is given
    // the original and the vector, so that a start after a run that ended at any moment
    // knows the original. The record goes once the original is back.
    void keepOriginal(DisplayID id, const Curve& base, const std::vector<double>& values);
    void forgetOriginal(DisplayID id);
    // Once per display and run, before anything of the session memory is taken up: when
    // the display still shows one of our adjustments of a kept original, that original
    // becomes its base and the adjustment's vector its settings; true then. A display
    // that shows something else keeps that as its original and loses the record.
    bool takeKeptOriginal(const Monitor& m);
    std::map<DisplayID, KeptOriginal> keptOriginals; // as given to the platform last
    std::set<DisplayID> originalsLooked;             // displays whose record was looked at

    // session memory: what is written while the program runs keeps the held base of every
    // adjusted display; what is written at quit follows "restoreOriginal"
    enum class SessionMoment { Running, Quit };
    std::map<QString, SavedAdjustment> sessionMemory(SessionMoment moment) const;
    void storeSession(const std::map<QString, SavedAdjustment>& memory);
    // Asks for a write of the memory soon; many changes in a row make one write. With
    // `newBase` (a display's original was just taken) the write comes on the next turn.
    void sessionChanged(bool newBase = false);
    std::optional<WorkItem> sessionWrite;
    bool sessionWriteSoon = false; // the waiting write is the next turn's
    QByteArray storedSession; // the bytes last stored, so an unchanged memory is not rewritten

    // start-up and refresh
    void readSessionMemory();
    void parkGone(const std::vector<Monitor>& next);
    void endVanishedVirtual();
    void keepSaturationObjects();
    void giveBackParked();

    // keep-or-revert
    void closeCountdown();
    void placeConfirmation(QWidget* panel);

    friend struct RecoveryBench; // times one recovery pass
    friend struct SessionBench;  // times the session memory's write
};
