#include "engine/model/runtime/ports/HZXPortOut.h"

#include "engine/model/runtime/views/HZXControlPortView.h"
#include "platform/kestrix/KXImageAccumulator.h"

namespace model_access = hzx_model_access;

namespace {
const std::set<std::string>& noOutputIDs() {
    static const std::set<std::string> empty;
    return empty;
}

// Has a feedback's accumulator hold the port's picture. The port's empty image (a black colour: nothing
// drawn into the port yet) is no picture: the loop then reads the black texture of the context's size, as
// it reads a texture from the next frame on, so its first frame and the warming drawn with it build the
// programs of the frames after, not those of a colour.
void holdPicture(KXImageAccumulator& accumulator, const std::shared_ptr<KXDrawable>& picture,
                 const std::shared_ptr<KXDrawable>& emptyImage) {
    accumulator.setImage(picture == emptyImage ? nullptr : picture);
}
}  // namespace

void HZXPortOut::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    HZXPort::initWithName(name, delegate);
    setDirection(1);
    buffer_.clear();
}

PropertyRef HZXPortOut::createModelObject() {
    auto model = std::make_shared<HZXModelPortOut>();
    model_access::setName(*model, name());
    if (auto owner = delegate()) {
        if (ModuleRef module = owner->modelObject()) {
            model_access::addPort(*module, model);
        }
    }
    return model;
}

void HZXPortOut::modelObjectAttached() {
    if (auto model = model_access::as<HZXModelPort>(modelObject())) {
        model_access::setController(*model, std::static_pointer_cast<HZXPort>(shared_from_this()));
    }
}

QWidget* HZXPortOut::createView() {
    return makeJackView<HZXControlPortOutputView>();
}

bool HZXPortOut::isConnected() const {
    return !outputIDs().empty();
}

const std::set<std::string>& HZXPortOut::outputIDs() const {
    auto model = model_access::as<HZXModelPortOut>(modelObject());
    return model ? model_access::outputIDs(*model) : noOutputIDs();
}

HZXPortContent HZXPortOut::contentBufferedOfType(std::uint64_t kind) {
    auto found = buffer_.find(kind);
    if (found == buffer_.end()) {
        if (kind == imageKey) {
            std::shared_ptr<HZXPropertyDelegate> owner = delegate();
            std::shared_ptr<KXContext> context = owner ? owner->kestrixContext() : nullptr;
            if (!context) {
                return HZXPortContent();
            }
            std::shared_ptr<KXImageAccumulator> accumulator = KXImageAccumulator::accumulatorWithContext(context);
            holdPicture(*accumulator, image(), emptyImage());
            found = buffer_.emplace(kind, HZXPortContent(std::shared_ptr<KXDrawable>(accumulator))).first;
        } else if (kind == controlKey) {
            found = buffer_.emplace(kind, HZXPortContent(controlValue())).first;
        } else {
            return HZXPortContent();
        }
    }
    return found->second;
}

void HZXPortOut::setContent(const HZXPortContent& content, std::uint64_t kind) {
    const auto found = buffer_.find(kind);
    if (found != buffer_.end()) {
        auto owner = delegateAs<HZXPortDelegate>();
        if (!owner || !owner->portOutIsNormalledOrConnected(*this)) {
            // Nothing reads this output any more: the next cycle makes a fresh buffer.
            buffer_.erase(found);
        } else if (kind == imageKey) {
            // What a feedback loop sees: the picture the port held before the new one is stored, until
            // this frame ends; then the new content's picture, taken after the frame has drawn it (so
            // the rack's evaluation draws nothing and no filter of the loop runs twice in a frame).
            std::shared_ptr<KXDrawable> previous = image();
            const auto* next = std::get_if<std::shared_ptr<KXDrawable>>(&content);
            auto* held = std::get_if<std::shared_ptr<KXDrawable>>(&found->second);
            auto accumulator = held ? std::dynamic_pointer_cast<KXImageAccumulator>(*held) : nullptr;
            if (!accumulator) {
                // After clearContent the entry is the plain empty image: a connected output gets a real
                // accumulator again rather than having its image treated as one.
                std::shared_ptr<KXContext> context = owner->kestrixContext();
                accumulator = context ? KXImageAccumulator::accumulatorWithContext(context) : nullptr;
                if (accumulator) holdPicture(*accumulator, previous, emptyImage());
            }
            if (accumulator) {
                if (next && *next) {
                    accumulator->setImageAtFrameEnd(*next);
                } else {
                    holdPicture(*accumulator, previous, emptyImage());
                }
                found->second.emplace<std::shared_ptr<KXDrawable>>(std::move(accumulator));
            } else {
                buffer_.erase(found);
            }
        } else if (kind == controlKey) {
            found->second = content;
        }
    }
    HZXPort::setContent(content, kind);
}

void HZXPortOut::clearContent() {
    HZXPort::clearContent();
    if (auto found = buffer_.find(controlKey); found != buffer_.end()) {
        found->second.emplace<double>(emptyControlValue());
    }
    if (auto found = buffer_.find(imageKey); found != buffer_.end()) {
        found->second.emplace<std::shared_ptr<KXDrawable>>(emptyImage());
    }
}

bool HZXPortOut::acceptsModelObject(const PropertyRef& model) const { return hzx_model_access::as<HZXModelPortOut>(model) != nullptr; }
