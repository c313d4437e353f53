/*
 * Keeps a port's content in a map keyed by content kind. The typed setters end in the two-argument
 * setContent, and the typed getters go through contentOfType. A control write marks the derived
 * grey image stale, and the next image read on a control-only port rebuilds it and caches it under
 * the image key.
 */
#include "engine/model/runtime/ports/HZXPort.h"

#include "foundation/utils/QRVNNumeric.h"
#include "platform/kestrix/KXColor.h"

#include <QtGlobal>

#include <cstdio>

void HZXPort::initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
    HZXProperty::initWithName(name, delegate);
    direction_ = 0;
    imageConversionNeedsUpdate_ = true;
    viewOptions_ = HZXControlPortViewOptions::defaultOptions();
    viewOptions_->setLabel(name);
    viewOptions_->setIdentifier(name);
    supportedContentTypes_ = 0;
    accentColor_.reset();
    store_.clear();
    emptyImage_ = KXColor::blackColor();
    emptyControlValue_ = 0.0;
    // Must follow the two empty values above, because clearing copies them into the store.
    clearContent();
    imageConversionNeedsUpdate_ = true;
}

void HZXPort::cleanUp() {
    clearContent();
    HZXProperty::cleanUp();
    setModelObject(nullptr);
}

void HZXPort::storeContent(const HZXPortContent& content, std::uint64_t kind) {
    store_[kind] = content;
    // Even a write of an equal value marks the image stale, so the next conversion makes a new
    // drawable.
    if (kind == controlKey) {
        imageConversionNeedsUpdate_ = true;
    }
}

void HZXPort::setContent(const HZXPortContent& content, std::uint64_t kind) {
    storeContent(content, kind);
}

HZXPortContent HZXPort::contentOfType(std::uint64_t kind) {
    // An exact comparison, not a bit test: a dual-mode port (3) skips the conversion and returns
    // its stored image.
    if (kind == imageKey && supportedContentTypes_ == HZXPortContentTypeControl) {
        return HZXPortContent(convertControlValueToImage());
    }
    const auto found = store_.find(kind);
    return found != store_.end() ? found->second : HZXPortContent();
}

std::shared_ptr<KXDrawable> HZXPort::convertControlValueToImage() {
    if (!imageConversionNeedsUpdate_) {
        const auto found = store_.find(imageKey);
        if (found != store_.end()) {
            if (const auto* image = std::get_if<std::shared_ptr<KXDrawable>>(&found->second)) {
                return *image;
            }
        }
        return nullptr;
    }
    imageConversionNeedsUpdate_ = false;
    // With a control value of -1 the grey is 0 (black), with 0 it is 0.5, and with 1 it is 1
    // (white).
    const float control = static_cast<float>(controlValue());
    // A value in [-1, 1] becomes a grey in [0, 1]; not clamped.
    const double grey = scaleValueFromRangeToRange(control, -1.0, 1.0, 0.0, 1.0);
    std::shared_ptr<KXDrawable> made = KXColor::colorWithRed(grey, grey, grey);
    store_[imageKey] = HZXPortContent(made);
    return made;
}

void HZXPort::setContent(const HZXPortContent& content) {
    if (const double* number = std::get_if<double>(&content)) {
        setControlValue(*number);
        return;
    }
    // The variant can hold a null image pointer, which is treated like an empty entry and falls
    // through to the warning.
    if (const auto* image = std::get_if<std::shared_ptr<KXDrawable>>(&content); image && *image) {
        setImage(*image);
        return;
    }
    qWarning("Error: Port \"%s\" content can't be set to nil.", qUtf8Printable(name()));
    clearContent();
}

std::shared_ptr<KXDrawable> HZXPort::image() {
    HZXPortContent content = contentOfType(imageKey);
    if (auto* image = std::get_if<std::shared_ptr<KXDrawable>>(&content)) {
        return *image;
    }
    return nullptr;
}

double HZXPort::controlValue() {
    HZXPortContent content = contentOfType(controlKey);
    if (const double* number = std::get_if<double>(&content)) {
        return *number;
    }
    return 0.0;
}

void HZXPort::clearImage() {
    setContent(HZXPortContent(emptyImage_), imageKey);
}

void HZXPort::clearControlValue() {
    setContent(HZXPortContent(emptyControlValue_), controlKey);
}

void HZXPort::clearContent() {
    // The control write sets the stale flag, so on a control-only port the next image read gives
    // the grey of the empty value 0, not the black image stored after it.
    clearControlValue();
    clearImage();
}

// Ports of equal direction never match, which also rules out a port with itself. Otherwise one
// shared content bit is enough, or an output that carries control: a control output (2) fits an
// image input (1), since its value can be shown as grey, but an image output (1) does not fit a
// control input (2). The last two tests cover both call directions.
bool HZXPort::isCompatiblePort(const HZXPort* other) const {
    if (!other || other->direction_ == direction_) {
        return false;
    }
    if ((other->supportedContentTypes_ & supportedContentTypes_) != 0) {
        return true;
    }
    if (other->supportsContentType(HZXPortContentTypeControl) && other->isOutput()) {
        return true;
    }
    return supportsContentType(HZXPortContentTypeControl) && isOutput();
}

std::vector<std::shared_ptr<HZXPort>> HZXPort::normals() const {
    if (auto owner = delegateAs<HZXPortDelegate>()) {
        return owner->normalsForPort(*this);
    }
    return {};
}

void HZXPort::portControlReceivedMouseEvent(const HZXControlPortMouseEvent& event) {
    if (auto owner = delegateAs<HZXPortDelegate>()) {
        owner->portMouseEvent(*this, event);
    }
}

std::string HZXPort::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    const char* className = isOutput() ? "HZXPortOut" : (isInput() ? "HZXPortIn" : "HZXPort");
    return std::string("<") + className + " " + address + " named " + name().toStdString() + " >";
}
