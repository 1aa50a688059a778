#pragma once

// The store of looks: one JSON array of looks as a data value under `key` in a user-defaults
// store, plus the migration of the per-display keys of an earlier layout. Failures are
// values: every operation that can fail gives a `Result` holding either its value or the
// reason.

#include "looks/Look.h"
#include "platform/qt/Defaults.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

struct LookBook {
    enum class Error {
        Undecodable,  // the stored bytes are not a JSON array of looks
        Unencodable,  // a look holds a non-finite number
        Unwritable,   // the store refused the new value
        Mismatch,     // what reads back differs from what was written (the bytes stay)
    };

    // A value, or the error that kept the operation from producing one.
    template <typename T>
    class Result {
    public:
        Result(T value) : value_(std::move(value)) {}
        Result(Error error) : error_(error) {}
        bool ok() const { return value_.has_value(); }
        explicit operator bool() const { return ok(); }
        const T& value() const { return *value_; }
        T& value() { return *value_; }
        const T& operator*() const { return *value_; }
        const T* operator->() const { return &*value_; }
        // Meaningful only when not ok.
        Error error() const { return error_; }

    private:
        std::optional<T> value_;
        Error error_ = Error::Undecodable;
    };
    struct Done {};

    // A handle: writing through it changes the shared domain, not the handle, so a const
    // book (the controller's) still reads and writes its store.
    mutable Defaults db;

    // "quorvel.looks.v1".
    static const QString key;

    // The stored looks in stored order, every vector (the parts' too) through
    // `normalizedValues`; an empty list when the key is absent or holds no data value.
    Result<std::vector<Look>> items() const;
    // Replaces the stored list and reads it back; `Mismatch` when the read-back differs.
    Result<Done> write(const std::vector<Look>& looks) const;
    // Moves the legacy keys "preset.<token>" and "preset.<token>.sat" of one monitor into
    // the list as a single-monitor look named after `title`, then removes them; the list
    // unchanged (and the keys kept) when they hold no valid vector.
    Result<std::vector<Look>> migrate(const QString& token, const QString& title) const;
    // Whether the legacy key "preset.<token>" is stored at all: without it `migrate` gives
    // the list as `items` does.
    bool hasLegacy(const QString& token) const;
    // `base`, or `base` followed by a space and the first counter from 2 on that no look
    // of `looks` is named.
    static QString unique(const QString& base, const std::vector<Look>& looks);

    // The self-check of migration, save, rename and delete on a scratch suite: prints its
    // result line, or ends the run at the first condition that does not hold.
    static void test();
};
