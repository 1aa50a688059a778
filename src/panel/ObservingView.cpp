#include "ObservingView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// The views observing one model, connected once to its announcements. The first
// announcement of a turn schedules them all; the later ones of the same turn find them
// scheduled. Lives as a child of the model.
class ModelViews : public QObject {
public:
    static ModelViews& of(Observable* model)
    {
        auto it = all().find(model);
        if (it == all().end()) it = all().emplace(model, new ModelViews(model)).first;
        return *it->second;
    }
    ~ModelViews() override;

    void add(ObservingView* view, bool whole)
    {
        views_.push_back({view, whole});
        // Announced already this turn: the view may miss a write still to come in it.
        if (told_) tell(views_.back());
    }

    // The next announcement schedules the views again.
    void untell() { told_ = false; }

private:
    struct Entry {
        QPointer<ObservingView> view;
        bool whole; // every announcement re-reads it
    };

    explicit ModelViews(Observable* model) : QObject(model), model_(model)
    {
        connect(model, &Observable::objectWillChange, this, &ModelViews::announced);
    }
    static std::map<const Observable*, ModelViews*>& all()
    {
        static std::map<const Observable*, ModelViews*> models;
        return models;
    }

    void announced();
    static void tell(const Entry& e)
    {
        if (!e.view) return;
        if (e.whole) e.view->anyChange_ = true;
        e.view->schedule();
    }

    const Observable* model_;
    std::vector<Entry> views_;
    bool told_ = false;
};

namespace {

// The views waiting for their re-read, in the order they were scheduled, the models that
// scheduled views this turn, and whether the one event that re-reads them all is on its
// way. One event per turn of the event loop for every view together, instead of one per
// view. Plain pointers, with the buffers kept from turn to turn: a view or a model that
// goes takes itself out (a guarded pointer for each costs more than the slider step's
// re-read itself). `running` lists the views of each re-read under way (a re-read may run
// an event loop of its own, and the next one then inside it); `spare` is the buffer of the
// last one ended, for the next turn.
struct Waiting {
    std::vector<ObservingView*> views;
    std::vector<ObservingView*> spare;
    std::vector<std::vector<ObservingView*>*> running;
    std::vector<ModelViews*> told;
    bool posted = false;
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

template <typename T>
void forget(std::vector<T*>& list, const T* gone)
{
    std::replace(list.begin(), list.end(), const_cast<T*>(gone), static_cast<T*>(nullptr));
}

} // namespace

ModelViews::~ModelViews()
{
    all().erase(model_);
    if (told_) forget(waiting().told, this);
}

ObservingView::~ObservingView()
{
    if (!pending_) return;
    Waiting& w = waiting();
    forget(w.views, this);
    for (std::vector<ObservingView*>* due : w.running) forget(*due, this);
}

void ModelViews::announced()
{
    if (told_) return;
    told_ = true;
    waiting().told.push_back(this);
    std::erase_if(views_, [](const Entry& e) { return !e.view; });
    for (const Entry& e : views_) tell(e);
}

void ObservingView::observe(Observable* model)
{
    ModelViews::of(model).add(this, true);
}

void ObservingView::observeShown(Observable* model)
{
    ModelViews::of(model).add(this, false);
}

bool ObservingView::takeChanges()
{
    // The announcement comes before the write, so the written properties are known only
    // now, at the re-read.
    bool changed = std::exchange(anyChange_, false);
    for (Watch& w : watches_) changed = w() || changed; // every watch takes note
    return changed;
}

void ObservingView::schedule()
{
    if (pending_) return;
    pending_ = true;
    Waiting& w = waiting();
    w.views.push_back(this);
    if (w.posted) return;
    w.posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), []() { rereadWaiting(); });
}

void ObservingView::rereadWaiting()
{
    Waiting& w = waiting();
    w.posted = false;
    // Announcements from here on schedule again.
    for (ModelViews* model : w.told)
        if (model) model->untell();
    w.told.clear();
    // Views that a re-read makes wait again go into the next turn's list.
    std::vector<ObservingView*> due = std::exchange(w.views, std::move(w.spare));
    w.views.clear();
    w.running.push_back(&due);
    for (std::size_t i = 0; i < due.size(); ++i) {
        ObservingView* view = due[i];
        if (!view || !view->pending_) continue;
        view->pending_ = false;
        if (view->takeChanges()) view->reread();
    }
    w.running.pop_back();
    due.clear();
    w.spare = std::move(due);
}
