#include "ObservingView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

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
    ~ModelViews() override { all().erase(model_); }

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
// view.
struct Waiting {
    std::vector<QPointer<ObservingView>> views;
    std::vector<QPointer<ModelViews>> told;
    bool posted = false;
};

Waiting& waiting()
{
    static Waiting w;
    return w;
}

} // namespace

void ModelViews::announced()
{
    if (told_) return;
    told_ = true;
    waiting().told.emplace_back(this);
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
    w.views.emplace_back(this);
    if (w.posted) return;
    w.posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), []() { rereadWaiting(); });
}

void ObservingView::rereadWaiting()
{
    Waiting& w = waiting();
    w.posted = false;
    // Announcements from here on schedule again.
    for (const QPointer<ModelViews>& model : w.told)
        if (model) model->untell();
    w.told.clear();
    // Views that a re-read makes wait again go into the next turn's list.
    const std::vector<QPointer<ObservingView>> due = std::move(w.views);
    w.views.clear();
    for (const QPointer<ObservingView>& view : due) {
        if (!view || !view->pending_) continue;
        view->pending_ = false;
        if (view->takeChanges()) view->reread();
    }
}
