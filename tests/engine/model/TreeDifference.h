#pragma once
// Where two trees of plain values differ (kinds, values, key order), for the tests and fuzzers that hold a reader
// to another.

#include "foundation/model/QRVNArray.h"
#include "foundation/model/QRVNData.h"
#include "foundation/model/QRVNDate.h"
#include "foundation/model/QRVNDictionary.h"
#include "foundation/model/QRVNNumber.h"

#include <string>

namespace tree_difference {

// Empty when equal, else where and how the trees differ; dictionaries compare in order.
inline std::string difference(const QRVNObjectRef& a, const QRVNObjectRef& b, const std::string& at = "$root")
{
    if (!a || !b)
        return a || b ? at + ": one side is missing" : "";
    if (a->className() != b->className())
        return at + ": " + a->className() + " against " + b->className();
    if (auto da = qrvn_cast<QRVNDictionary>(a)) {
        auto db = qrvn_cast<QRVNDictionary>(b);
        if (da->count() != db->count())
            return at + ": " + std::to_string(da->count()) + " entries against " + std::to_string(db->count());
        for (std::size_t i = 0; i < da->count(); ++i) {
            const auto& [ka, va] = da->entries()[i];
            const auto& [kb, vb] = db->entries()[i];
            if (ka != kb)
                return at + ": key " + ka + " against " + kb;
            if (auto d = difference(va, vb, at + "." + ka); !d.empty())
                return d;
        }
        return "";
    }
    if (auto aa = qrvn_cast<QRVNArray>(a)) {
        auto ab = qrvn_cast<QRVNArray>(b);
        if (aa->items().size() != ab->items().size())
            return at + ": array lengths differ";
        for (std::size_t i = 0; i < aa->items().size(); ++i)
            if (auto d = difference(aa->items()[i], ab->items()[i], at + "." + std::to_string(i)); !d.empty())
                return d;
        return "";
    }
    if (auto na = qrvn_cast<QRVNNumber>(a)) {
        auto nb = qrvn_cast<QRVNNumber>(b);
        const bool same = na->kind() == nb->kind() && na->int64Value() == nb->int64Value() &&
                          (na->doubleValue() == nb->doubleValue() || (na->doubleValue() != na->doubleValue() && nb->doubleValue() != nb->doubleValue()));
        return same ? "" : at + ": " + na->description() + " against " + nb->description();
    }
    if (auto ta = qrvn_cast<QRVNDate>(a)) {
        // As with numbers, two dates that are not a number are the same reading.
        const double x = ta->secondsSinceReferenceDate(), y = qrvn_cast<QRVNDate>(b)->secondsSinceReferenceDate();
        return x == y || (x != x && y != y) ? "" : at + ": dates differ";
    }
    if (auto xa = qrvn_cast<QRVNData>(a))
        return xa->bytes() == qrvn_cast<QRVNData>(b)->bytes() ? "" : at + ": data differ";
    return a->isEqual(*b) ? "" : at + ": " + a->description() + " against " + b->description();
}

} // namespace tree_difference
