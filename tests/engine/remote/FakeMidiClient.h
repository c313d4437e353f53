// A MIDI client that tests drive by hand: endpoints, notifications and byte packets enter
// through the same entry points the ALSA client uses.
#pragma once

#include "platform/alsa/MidiClient.h"

#include <map>
#include <memory>

namespace hzx::rc::testing {

class FakeMidiClient : public vexel::midi::MidiClient {
 public:
  // What the test sees of the client it injected; outlives the client.
  struct State {
    std::vector<vexel::midi::MidiEndpoint> sources;
    std::vector<vexel::midi::MidiEndpoint> destinations;
    vexel::midi::NotificationHandler notifications;
    std::map<std::int32_t, vexel::midi::PacketHandler> connected;
    // A client making its changes on its own thread may still deliver a packet it was reading when
    // the disconnection came: with this set, a disconnected handler is kept in `lingering`.
    bool keepDisconnectedHandlers = false;
    std::map<std::int32_t, vexel::midi::PacketHandler> lingering;
    int connectCalls = 0;
    int disconnectCalls = 0;
    bool alive = false;
    std::string clientName;
    std::string portName;

    bool isConnected(std::int32_t id) const { return connected.count(id) != 0; }
    // Bytes from a source, as the client's thread delivers them; false when not connected.
    bool sendBytes(std::int32_t id, std::vector<std::uint8_t> bytes) {
      auto found = connected.find(id);
      if (found == connected.end()) return false;
      found->second(bytes);
      return true;
    }
    void notify(const vexel::midi::MidiNotification& notification) {
      if (notifications) notifications(notification);
    }
    void notifySource(vexel::midi::MidiNotification::Type type, std::int32_t id, std::string name) {
      vexel::midi::MidiNotification notification;
      notification.type = type;
      notification.isEndpoint = true;
      notification.kind = vexel::midi::EndpointKind::Source;
      notification.id = id;
      notification.name = std::move(name);
      notify(notification);
    }
  };

  explicit FakeMidiClient(std::shared_ptr<State> state) : state_(std::move(state)) { state_->alive = true; }
  ~FakeMidiClient() override {
    state_->alive = false;
    state_->notifications = nullptr;
  }

  std::vector<vexel::midi::MidiEndpoint> sources() override { return state_->sources; }
  std::vector<vexel::midi::MidiEndpoint> destinations() override { return state_->destinations; }

  vexel::midi::MidiResult connectSource(std::int32_t id, vexel::midi::PacketHandler handler) override {
    ++state_->connectCalls;
    for (const auto& source : state_->sources) {
      if (source.id != id) continue;
      state_->connected[id] = std::move(handler);
      return vexel::midi::MidiResult::success();
    }
    return vexel::midi::MidiResult::noSuchSource();
  }

  vexel::midi::MidiResult disconnectSource(std::int32_t id) override {
    ++state_->disconnectCalls;
    auto found = state_->connected.find(id);
    if (found == state_->connected.end()) return vexel::midi::MidiResult::noSuchSource();
    if (state_->keepDisconnectedHandlers) state_->lingering[id] = std::move(found->second);
    state_->connected.erase(found);
    return vexel::midi::MidiResult::success();
  }

  // A factory that makes a client over `state`.
  static vexel::midi::MidiClientFactory factory(std::shared_ptr<State> state) {
    return [state](const std::string& clientName, const std::string& portName,
                   vexel::midi::NotificationHandler notifications, int& status) -> std::unique_ptr<vexel::midi::MidiClient> {
      state->clientName = clientName;
      state->portName = portName;
      state->notifications = std::move(notifications);
      status = 0;
      return std::make_unique<FakeMidiClient>(state);
    };
  }

  // A factory that refuses, as the ALSA client does without a sequencer.
  static vexel::midi::MidiClientFactory unavailable() {
    return [](const std::string&, const std::string&, vexel::midi::NotificationHandler, int& status)
               -> std::unique_ptr<vexel::midi::MidiClient> {
      status = -2;
      return nullptr;
    };
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace hzx::rc::testing
