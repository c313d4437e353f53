#pragma once
// The jacks of a module. A port holds, per content kind, what its module produced this frame (outputs) or
// what the pull brought to it (inputs): an image (a drawable) and a control value (a number, normally in
// [-1, 1]). A control-only port asked for an image answers with a grey image of its value, rebuilt only
// after the value changed. Connections are stored in the patch model on both sides (inputs and outputs
// by uuid); an input can also be normalled to a default source. Content is read and written only on the
// render queue; connections change there too (dispatched synchronously from the main thread); views and
// mouse events stay on the main thread. No locks: the serial render queue is the protection.

#include "engine/model/runtime/properties/HZXProperty.h"
#include "engine/model/runtime/views/HZXControlPortDelegate.h"
#include "engine/model/runtime/views/HZXControlPortViewOptions.h"

#include <QColor>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class KXDrawable;

// Bits of what a port carries: 1 an image, 2 a control value, 3 both (a dual-mode input).
enum HZXPortContentType : std::uint64_t {
    HZXPortContentTypeImage = 1,
    HZXPortContentTypeControl = 2,
};

// One entry of a port's content: nothing, an image or a control value.
using HZXPortContent = std::variant<std::monostate, std::shared_ptr<KXDrawable>, double>;

class HZXPort : public HZXProperty, public HZXControlPortDelegate {
public:
    template <class T>
    static std::shared_ptr<T> portWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) {
        return HZXProperty::make<T>(name, delegate);
    }

    void initWithName(const QString& name, const std::shared_ptr<HZXPropertyDelegate>& delegate) override;
    // clearContent, the base clean-up (the id goes back), then no model object.
    void cleanUp() override;

    // Content.
    virtual void setContent(const HZXPortContent& content, std::uint64_t kind);
    HZXPortContent contentOfType(std::uint64_t kind);
    std::shared_ptr<KXDrawable> convertControlValueToImage();
    // A number sets the control value, an image the image; nothing logs an error and clears the port.
    void setContent(const HZXPortContent& content);
    std::shared_ptr<KXDrawable> image();
    void setImage(const std::shared_ptr<KXDrawable>& image) { setContent(HZXPortContent(image), imageKey); }
    double controlValue();
    void setControlValue(double value) { setContent(HZXPortContent(value), controlKey); }
    void clearImage();
    void clearControlValue();
    virtual void clearContent();

    // Queries.
    bool supportsContentType(std::uint64_t kind) const { return (kind & supportedContentTypes_) == kind; }
    bool isDualMode() const {
        return supportsContentType(HZXPortContentTypeImage) && supportsContentType(HZXPortContentTypeControl);
    }
    bool isOutput() const { return direction_ == 1; }
    bool isInput() const { return direction_ == 0; }
    std::uint8_t direction() const { return direction_; }
    void setDirection(std::uint8_t direction) { direction_ = direction; }
    bool isCompatiblePort(const HZXPort* other) const;
    std::vector<std::shared_ptr<HZXPort>> normals() const;
    virtual bool isConnected() const { return false; }
    virtual bool isNormalled() const { return false; }

    // The jack view's mouse events go to the module controller as port:mouseEvent:.
    void portControlReceivedMouseEvent(const HZXControlPortMouseEvent& event) override;

    std::string description() const;

    std::uint64_t supportedContentTypes() const { return supportedContentTypes_; }
    void setSupportedContentTypes(std::uint64_t types) { supportedContentTypes_ = types; }
    const std::optional<QColor>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<QColor> color) { accentColor_ = std::move(color); }
    const std::shared_ptr<HZXControlPortViewOptions>& viewOptions() const { return viewOptions_; }
    bool imageConversionNeedsUpdate() const { return imageConversionNeedsUpdate_; }

    static constexpr std::uint64_t imageKey = HZXPortContentTypeImage;
    static constexpr std::uint64_t controlKey = HZXPortContentTypeControl;

protected:
    // Sets up the jack view options and builds the view with the given maker.
    template <class ViewClass>
    QWidget* makeJackView();

    const std::shared_ptr<KXDrawable>& emptyImage() const { return emptyImage_; }
    double emptyControlValue() const { return emptyControlValue_; }
    void storeContent(const HZXPortContent& content, std::uint64_t kind);

private:
    std::uint8_t direction_ = 0;
    bool imageConversionNeedsUpdate_ = true;
    std::shared_ptr<HZXControlPortViewOptions> viewOptions_;
    std::uint64_t supportedContentTypes_ = 0;
    std::optional<QColor> accentColor_;
    std::map<std::uint64_t, HZXPortContent> store_;
    std::shared_ptr<KXDrawable> emptyImage_;
    double emptyControlValue_ = 0.0;
};

template <class ViewClass>
QWidget* HZXPort::makeJackView() {
    viewOptions_->setLabel(displayName().value_or(QString()));
    viewOptions_->setDelegate(std::static_pointer_cast<HZXPort>(shared_from_this()));
    viewOptions_->setSupportedContentTypes(supportedContentTypes_);
    viewOptions_->setAccentColor(accentColor_);
    return ViewClass::controlWithViewOptions(*viewOptions_);
}
