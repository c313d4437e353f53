#pragma once
// What a remote-control node does with the messages addressed to it. The remote-control engine delivers
// them during its update at the start of each frame, on the render queue; the callbacks run there.
//
// HZXRCActionNumber: calls its callback with the value of every number message (kind 1); capabilities 0.
// HZXRCActionGate:   calls its callback with bit 0 of every gate message (kind 0); capabilities 1.
// Messages of the other kind are ignored.

#include "engine/remote/HZXRCMessage.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

class HZXRCAction {
public:
    virtual ~HZXRCAction() = default;
    // 0: a number target (shown as a knob); 1: a gate target (shown as a button).
    virtual std::uint8_t capabilities() const = 0;
    virtual void handleMessage(HZXRCMessage message) = 0;
};

class HZXRCActionNumber final : public HZXRCAction {
public:
    using Block = std::function<void(double)>;
    explicit HZXRCActionNumber(Block block) : block_(std::move(block)) {}
    static std::shared_ptr<HZXRCActionNumber> actionWithBlock(Block block) {
        return std::make_shared<HZXRCActionNumber>(std::move(block));
    }

    std::uint8_t capabilities() const override { return 0; }
    void handleMessage(HZXRCMessage message) override {
        if (message.kind == 1 && block_) {
            block_(message.value.number);
        }
    }

private:
    Block block_;
};

class HZXRCActionGate final : public HZXRCAction {
public:
    using Block = std::function<void(bool)>;
    explicit HZXRCActionGate(Block block) : block_(std::move(block)) {}
    static std::shared_ptr<HZXRCActionGate> actionWithBlock(Block block) {
        return std::make_shared<HZXRCActionGate>(std::move(block));
    }

    std::uint8_t capabilities() const override { return 1; }
    void handleMessage(HZXRCMessage message) override {
        if (message.kind != 0 || !block_) {
            return;
        }
        // Only the lowest bit of the payload says on or off.
        unsigned char raw = 0;
        static_assert(sizeof(message.value.gate) == 1);
        std::memcpy(&raw, &message.value.gate, 1);
        block_((raw & 1u) != 0);
    }

private:
    Block block_;
};
