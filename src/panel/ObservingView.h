#pragma once

// The base of views that observe model objects: every change announcement of an observed
// object schedules one re-read of the model on the next turn of the event loop, however
// many announcements arrive before it. The waiting views of all observed models are
// re-read together, from one event. Each model has one connection for all the views that
// observe it, and only its first announcement of a turn schedules them: a slider step
// writes several properties, and each write is announced. A view's `reread` compares with what it shows and
// touches only what changed, so a change elsewhere costs it a comparison. A view that
// shows only a few published properties of a model names them, and the model's
// announcements then re-read it only when one of those was written; for a property of a
// small value type (a flag, a number, a text), only when it was written with another value,
// since the model writes some of them again unchanged at every step of a slider.

#include "core/Observable.h"
#include "core/Published.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class ObservingView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~ObservingView() override;

    // Every announcement of `model` re-reads the view.
    void observe(Observable* model);

    // Announcements of `model` re-read the view only when one of `shown`, published
    // properties of `model`, was written since the view's last scheduled re-read.
    template <typename... T>
    void observe(Observable* model, const Published<T>&... shown)
    {
        (watches_.push_back(watch(shown)), ...);
        observeShown(model);
    }

protected:
    // Re-reads the observed state and updates the child widgets.
    virtual void reread() = 0;

private:
    // Whether the watched property changed since the last call; takes note of it.
    using Watch = std::function<bool()>;

    template <typename T>
    static constexpr bool comparedByValue = std::is_arithmetic_v<T> || std::is_enum_v<T>
        || std::is_same_v<T, QString> || std::is_same_v<T, std::optional<QUuid>>;

    template <typename T>
    static Watch watch(const Published<T>& shown)
    {
        if constexpr (comparedByValue<T>) {
            return [&shown, seen = shown.generation(), value = shown.get()]() mutable {
                if (shown.generation() == seen) return false;
                seen = shown.generation();
                if (shown.get() == value) return false;
                value = shown.get();
                return true;
            };
        } else {
            return [&shown, seen = shown.generation()]() mutable {
                const quint64 now = shown.generation();
                return std::exchange(seen, now) != now;
            };
        }
    }

    friend class ModelViews;
    void observeShown(Observable* model);
    void schedule();
    // Whether the view has to re-read; takes note of what it will have read.
    bool takeChanges();
    static void rereadWaiting();

    bool pending_ = false;
    bool anyChange_ = false; // an announcement of a model observed as a whole came
    std::vector<Watch> watches_;
};
