// The configuration events the MIDI protocol applies at the start of its update, posted by the
// configuration senders (any thread) and, once, by the creation of the system (the stored
// mappings). Kinds are numbered as the flat interface posts them.
#pragma once

#include "engine/remote/InputHandler.h"
#include "engine/remote/Output.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace hzx::rc {

namespace config {
struct Learn {  // kind 0
  bool on = false;
};
struct RemoveMapping {  // kind 1
  std::uint64_t identifier = 0;
};
struct RemoveAddressMappings {  // kind 2
  std::uint16_t address = 0;
};
struct RemoveAllMappings {};  // kind 3
struct DefaultMapping {       // kind 4
  InputHandler::Kind input = InputHandler::Kind::ControlChange;
  std::uint16_t address = 0;
};
struct AddMapping {  // kind 5; carries no identifier: the store gives one
  MappingAddressed mapping;
};
struct LoadMappings {  // kind 6
  std::vector<PathMapping> mappings;
};
}  // namespace config

using ConfigEvent = std::variant<config::Learn, config::RemoveMapping, config::RemoveAddressMappings,
                                 config::RemoveAllMappings, config::DefaultMapping, config::AddMapping,
                                 config::LoadMappings>;

}  // namespace hzx::rc
