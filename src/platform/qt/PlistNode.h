#pragma once

// One reading interface over a decoded value and over a binary property list read in
// place, so a record's decoder is written once and serves both.

#include "platform/qt/PropertyList.h"

#include <optional>

namespace PropertyList {

// A decoded value.
class ValueNode {
public:
    explicit ValueNode(const PlistValue& v) : v_(&v) {}
    bool isDictionary() const { return v_->isDictionary(); }
    bool isArray() const { return v_->isArray(); }
    bool isString() const { return v_->isString(); }
    std::size_t size() const { return v_->isArray() ? v_->toArray().size() : 0; }
    ValueNode item(std::size_t i) const { return ValueNode(v_->toArray()[i]); }
    std::optional<ValueNode> member(const QString& key) const
    {
        if (!v_->isDictionary()) return std::nullopt;
        const auto it = v_->toDictionary().find(key);
        if (it == v_->toDictionary().end()) return std::nullopt;
        return ValueNode(it->second);
    }
    std::optional<double> number() const
    {
        if (!v_->isNumber()) return std::nullopt;
        return v_->toReal();
    }
    // The numbers of an array through `convert`; false when an entry is not a number.
    bool numbers(std::vector<float>& out, float (*convert)(double)) const
    {
        out.clear();
        out.reserve(size());
        for (const PlistValue& entry : v_->toArray()) {
            if (!entry.isNumber()) return false;
            out.push_back(convert(entry.toReal()));
        }
        return true;
    }
    QString text() const { return v_->toString(); }

private:
    const PlistValue* v_;
};

// An object of a binary property list read in place.
class ViewNode {
public:
    ViewNode(const BinaryView& view, BinaryView::Ref ref) : view_(&view), ref_(ref) {}
    bool isDictionary() const { return view_->isDictionary(ref_); }
    bool isArray() const { return view_->isArray(ref_); }
    bool isString() const { return view_->isString(ref_); }
    std::size_t size() const { return view_->isArray(ref_) ? view_->size(ref_) : 0; }
    ViewNode item(std::size_t i) const { return ViewNode(*view_, view_->item(ref_, i)); }
    std::optional<ViewNode> member(const QString& key) const
    {
        const std::optional<BinaryView::Ref> found = view_->member(ref_, key);
        if (!found) return std::nullopt;
        return ViewNode(*view_, *found);
    }
    std::optional<double> number() const { return view_->number(ref_); }
    // A table laid out as the writers lay it out is read here, so the conversion is
    // inlined into the loop; any other array through the view.
    template <typename Convert>
    bool numbers(std::vector<float>& out, Convert convert) const
    {
        if (const uchar* reals = view_->laidOutReals(ref_)) {
            out.resize(view_->size(ref_));
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = convert(BinaryView::laidOutReal(reals, i));
            return true;
        }
        return view_->numbers(ref_, out, convert);
    }
    QString text() const { return view_->text(ref_); }

private:
    const BinaryView* view_;
    BinaryView::Ref ref_;
};

} // namespace PropertyList
