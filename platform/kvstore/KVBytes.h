#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A stored value or its metadata: plain bytes (the layer never looks inside them).
using KVBytes = std::vector<std::uint8_t>;
// A value as handed out by a transaction: shared with the connection's cache and never changed after it is made.
// A null pointer means "no such entry" (or, for metadata, "the entry has no metadata").
using KVValue = std::shared_ptr<const KVBytes>;
