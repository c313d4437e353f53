// The reader of the legacy mapping file: bytes in, the root set out, or one error. All or
// nothing: any fault anywhere ends the read and no mapping is delivered. Within that it is
// lenient: keys a record does not name are skipped with whatever they hold, keys come in any
// order, and only the three tags that select a kind of record are compared (an input's and a
// transform's "objectType", a nullable's "$class"); every other class name, object type and
// version number is taken as it stands. Members of a set are all keys but "$class", in document
// order; a repeated member key keeps the first one's position with the later value.
//
// Record faults read "missing field `k`", "duplicate field `k`", "unknown variant `v`, expected
// ...", "invalid type: <found>, expected <record or kind>", "invalid value: <found>, expected
// <kind>" and the behaviour ranges "invalid value: n, expected 0 or 1" / "expected one of: 0, 1, 2".
// Any thread; no state.
#pragma once

#include "engine/legacy_mappings/LegacyError.h"
#include "engine/legacy_mappings/LegacyModel.h"

#include <string_view>
#include <variant>

namespace vexel_legacy_rc_mappings {

std::variant<format::midi::MappingSet, Error> read_legacy_mappings_root(std::string_view bytes);

}  // namespace vexel_legacy_rc_mappings
