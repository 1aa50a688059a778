#pragma once

// Drawings a widget made once and copies at later paints, by what each shows. A drag
// takes its widget back and forth over the same few looks, so a step copies what an
// earlier step drew instead of drawing it again. Only the cache that took a drawing last
// keeps any (the one of the widget a drag changes, as a rule), at most `limit`, the oldest
// let go first.

#include <QImage>

#include <deque>
#include <map>

template <typename Key>
class DrawingCache {
public:
    explicit DrawingCache(int limit) : limit_(limit) {}
    ~DrawingCache()
    {
        if (keeper() == this) keeper() = nullptr;
    }
    DrawingCache(const DrawingCache&) = delete;
    DrawingCache& operator=(const DrawingCache&) = delete;

    // The drawing kept for `key`, or none.
    const QImage* find(const Key& key) const
    {
        const auto it = drawn_.find(key);
        return it == drawn_.end() ? nullptr : &it->second;
    }

    // Keeps `drawing` for `key`, which it has none for.
    const QImage& keep(const Key& key, QImage drawing)
    {
        if (keeper() != this) {
            if (keeper()) keeper()->clear();
            keeper() = this;
        }
        if (int(order_.size()) >= limit_) {
            drawn_.erase(order_.front());
            order_.pop_front();
        }
        order_.push_back(key);
        return drawn_.emplace(key, std::move(drawing)).first->second;
    }

    void clear()
    {
        drawn_.clear();
        order_.clear();
    }

    int size() const { return int(order_.size()); }

private:
    static DrawingCache*& keeper()
    {
        static DrawingCache* k = nullptr;
        return k;
    }

    int limit_;
    std::map<Key, QImage> drawn_;
    std::deque<Key> order_; // the keys of `drawn_`, oldest first
};
