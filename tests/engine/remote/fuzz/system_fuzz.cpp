// Drives the whole engine through its flat interface with an operation stream read from the
// input: MIDI packets from an injected source, mapping JSON, selections, learn, removals,
// permissions and updates. Nothing may crash, and no node target may ever hold more than 300
// messages or receive a message for an address other than its own.
#include "engine/remote/HZXRCSystem.h"
#include "engine/remote/VexelAddressSpace.h"
#include "engine/remote/hzx_rc.h"
#include "tests/engine/remote/FakeMidiClient.h"

#include <cstdlib>
#include <cstring>
#include <span>

using namespace hzx::rc;
using hzx::rc::testing::FakeMidiClient;

namespace {

// Aborting, unlike a test assertion, is what the fuzzer notices and saves an input for.
void check(bool condition) {
  if (!condition) std::abort();
}

// Reads the operation stream without running past its end: `next` gives 0 once the bytes are used
// up and `take` returns what is left. An operation cut off by the end therefore still runs, with
// zeros or shorter data.
struct Input {
  std::span<const std::uint8_t> bytes;
  std::uint8_t next() {
    if (bytes.empty()) return 0;
    const std::uint8_t byte = bytes.front();
    bytes = bytes.subspan(1);
    return byte;
  }
  // The result is a view into the fuzzer's input, so callers copy it before handing it on.
  std::span<const std::uint8_t> take(std::size_t count) {
    count = std::min(count, bytes.size());
    auto taken = bytes.first(count);
    bytes = bytes.subspan(count);
    return taken;
  }
};

// The callbacks own the buffers and names they receive, so even a presenter that ignores them must
// free them, or each input would leak. The context stays null because no callback uses it.
MidiPresenterReceiverInfo freeingMidiPresenter() {
  MidiPresenterReceiverInfo info{};
  info.learn_mode_enabled = [](void*) {};
  info.learn_mode_disabled = [](void*) {};
  info.mappings_added = [](void*, QuilletBuffer buffer) { quillet_buffer_free(buffer); };
  info.mappings_removed = [](void*, QuilletBuffer buffer) { quillet_buffer_free(buffer); };
  info.endpoint_added = [](void*, HZXString name, std::int32_t, bool) { hzx_string_free(name); };
  info.endpoint_removed = [](void*, std::int32_t) {};
  return info;
}

ContextPresenterReceiverInfo freeingContextPresenter() {
  ContextPresenterReceiverInfo info{};
  info.address_registered = [](void*, std::uint16_t, HZXString path) { hzx_string_free(path); };
  info.address_selected = [](void*, std::uint16_t) {};
  return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto midi = std::make_shared<FakeMidiClient::State>();
  // The state is kept between inputs, and the fake client's destructor does not clear this map.
  // Handlers from the previous system would otherwise stay in it.
  midi->connected.clear();
  midi->sources = {{1, "Fuzz", vexel::midi::EndpointKind::Source}};
  setDefaultMidiClientFactory(FakeMidiClient::factory(midi));

  HZXRCSystem* system = nullptr;
  hzx_rc_system_create(&system, freeingContextPresenter(), freeingMidiPresenter());
  HZXRCConfigSender* config = nullptr;
  HZXRCTargetRegistrar* registrar = nullptr;
  hzx_rc_system_get_config_sender(system, &config);
  hzx_rc_system_get_target_registrar(system, &registrar);
  std::vector<HZXRCNodeTarget*> targets;
  for (const FixedPath& row : VexelAddressSpace::fixedTable()) {
    HZXRCNodeTarget* target = nullptr;
    HZXRCMessageSender* sender = nullptr;
    hzx_rc_node_target_create(&target);
    hzx_rc_node_target_get_message_sender(target, &sender);
    hzx_rc_register_target(registrar, sender, row.path);
    // Targets are stored in table order, so a target's index is its address; `drain` depends on
    // this.
    targets.push_back(target);
  }
  // Queued until the first update, so packets sent before that find no connection and are dropped.
  hzx_rc_config_sender_allow_endpoint(config, 1);

  // Empties each target and checks what it held. Reading the 300th message passes and a 301st
  // aborts.
  const auto drain = [&] {
    for (std::size_t address = 0; address < targets.size(); ++address) {
      std::size_t count = 0;
      for (HZXRCNodeTargetMessage m = hzx_rc_node_target_next_message(targets[address]); m.has_message;
           m = hzx_rc_node_target_next_message(targets[address])) {
        check(m.address == address && m.message.kind <= 1);
        check(++count <= 300);
      }
    }
  };

  Input input{std::span<const std::uint8_t>(data, size)};
  // The operation byte is consumed on every round, so the loop ends whatever the input holds.
  while (!input.bytes.empty()) {
    // A byte of 14 gives 14 % 9 = 5, an update, for example.
    switch (input.next() % 9) {
      case 0: {
        // The first byte gives the length, 0 to 47, and the packet follows: a length byte of 50
        // takes 2 bytes.
        auto packet = input.take(input.next() % 48);
        midi->sendBytes(1, std::vector<std::uint8_t>(packet.begin(), packet.end()));
        break;
      }
      case 1: {
        auto text = input.take(input.next());
        QuilletBuffer buffer = quillet_buffer_create(text.size());
        if (!text.empty()) std::memcpy(buffer.ptr, text.data(), text.size());
        // The engine takes over the buffer, so it is not freed here.
        hzx_rc_config_sender_add_mapping(config, buffer);
        break;
      }
      case 2: {
        // Eight low bits and one more make 0 to 511, so many selections lie beyond the table's
        // last address, 102.
        const std::uint16_t address = static_cast<std::uint16_t>(input.next() | (input.next() & 1) << 8);
        input.next() % 4 == 0 ? hzx_rc_config_sender_clear_selected_address(config)
                              : hzx_rc_config_sender_set_selected_address(config, address);
        break;
      }
      case 3:
        input.next() % 2 ? hzx_rc_config_sender_enable_midi_learn(config) : hzx_rc_config_sender_disable_midi_learn(config);
        break;
      case 4:
        // Addresses run to 255 and types from 0 to 4, so unknown addresses and the types without a
        // default, 0 and 4, are tried as well.
        hzx_rc_config_sender_recreate_mapping(config, input.next(), input.next() % 5);
        break;
      case 5:
        hzx_rc_update(system);
        drain();
        break;
      case 6:
        // A multiple of 8 removes everything; otherwise one more byte is read as the mapping's id.
        input.next() % 8 == 0 ? hzx_rc_config_sender_remove_all_mappings(config)
                              : hzx_rc_config_sender_remove_mapping(config, input.next());
        break;
      case 7:
        // Ids 0 to 2, of which only 1 is a listed source, so permissions for absent endpoints are
        // covered.
        input.next() % 2 ? hzx_rc_config_sender_allow_endpoint(config, input.next() % 3)
                         : hzx_rc_config_sender_deny_endpoint(config, input.next() % 3);
        break;
      case 8: {
        // A source appears or goes.
        using Type = vexel::midi::MidiNotification::Type;
        // Only the notification is sent; the source list stays as it was, so the engine may hear
        // of a removal for a source that is still listed, or of an addition twice.
        midi->notifySource(input.next() % 2 ? Type::ObjectAdded : Type::ObjectRemoved, 1, "Fuzz");
        break;
      }
    }
  }
  // Handles whatever was posted after the stream's last update, so those messages are checked too.
  hzx_rc_update(system);
  drain();
  // The handles and targets are freed after the system, in the order the fixture tests also use.
  hzx_rc_system_free(system);
  hzx_rc_config_sender_free(config);
  hzx_rc_target_registrar_free(registrar);
  for (HZXRCNodeTarget* target : targets) hzx_rc_node_target_free(target);
  return 0;
}
