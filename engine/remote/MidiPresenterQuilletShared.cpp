/*
 * Sends mapping changes to the user interface by writing them as JSON, wrapping the text in a
 * buffer and passing that to the shared sender.
 */
#include "engine/remote/MidiPresenterQuilletShared.h"

#include "engine/core/QuilletBufferWriter.h"
#include "engine/remote/Fatal.h"
#include "engine/remote/MappingJson.h"

namespace hzx::rc {

QuilletBuffer bufferFromJson(std::string_view text) {
  auto written = quillet_runtime::writer::QuilletBufferWriter::from_text(text);
  // Both conditions are needed: the buffer is dereferenced next, so an empty one must stop here.
  if (!written.ok() || !written.buffer) fatal("There was an error serializing a formatted data type to JSON");
  return *written.buffer;
}

void MidiPresenterQuilletShared::mappings_added(const std::map<std::uint64_t, MappingAddressed>& added) {
  sender_->mappings_added(bufferFromJson(json::writeMappingsAdded(added)));
}

void MidiPresenterQuilletShared::mappings_removed(const std::set<std::uint64_t>& removed) {
  sender_->mappings_removed(bufferFromJson(json::writeMappingsRemoved(removed)));
}

}  // namespace hzx::rc
