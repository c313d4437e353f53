#pragma once
// An output jack: feeds any number of inputs by cable and by normal. It keeps a per-kind buffer to serve
// feedback loops: when a pull meets a module already being evaluated in this frame, the buffered content
// (the previous frame's picture, held by an image accumulator) is served instead. Render queue.

#include "engine/model/runtime/ports/HZXPort.h"

#include <map>
#include <set>
#include <string>

class HZXPortOut : public HZXPort {
public:
    void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) override;
    PropertyRef createModelObject() override;
    bool acceptsModelObject(const PropertyRef& model) const override;
    void modelObjectAttached() override;
    QWidget* createView() override;
    bool isConnected() const override;

    // The model's set of connected input uuids itself (empty without a model).
    const std::set<std::string>& outputIDs() const;

    // The buffered content of a kind, made on first request: an accumulator holding the current image for
    // kind 1, the current control value for kind 2; nothing for other kinds.
    HZXPortContent contentBufferedOfType(std::uint64_t kind);
    // Keeps the buffer in step before storing the new content (see the source).
    void setContent(const HZXPortContent& content, std::uint64_t kind) override;
    using HZXPort::setContent;
    void clearContent() override;

    const std::map<std::uint64_t, HZXPortContent>& buffer() const { return buffer_; }

private:
    std::map<std::uint64_t, HZXPortContent> buffer_;
    bool initialised_ = false;
};
