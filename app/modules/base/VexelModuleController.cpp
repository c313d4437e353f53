/*
 * Builds a module's panel views, fills them with the controls of its params and ports, and shows
 * or hides them as the selected panel changes. createViews() makes and fills the views, sorts them
 * into lists and then subscribes to the panel notification; removeAllViews() deletes them again.
 * Controls pass through controlView(), which settles who owns a custom value label, before the
 * default layout or the grid places them. The class also connects default signals between ports
 * and offers subclasses helpers for labels, LEDs and arrows. Entries in the view lists can be
 * null, so loops over them test each one.
 */
#include "app/modules/base/VexelModuleController.h"

#include "engine/core/CoreLog.h"
#include "engine/model/runtime/views/HZXControlLabelViewOptions.h"
#include "engine/ui/HZXArrowView.h"
#include "engine/ui/HZXControlLabelView.h"
#include "engine/ui/HZXTheme.h"
#include "widgets/button/QRVNButtonTheme.h"
#include "widgets/led/QRVNLEDView.h"
#include "engine/model/runtime/ports/HZXPortIn.h"
#include "engine/model/runtime/ports/HZXPort.h"
#include "engine/model/runtime/ports/HZXPortOut.h"
#include "engine/model/runtime/views/HZXControlKnobViewOptions.h"

#include <QThread>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <typeinfo>

// The sender puts the panel number under "panel" in the notification's userInfo, where
// panelDidChange() looks for it.
const QString VexelModuleController::kShowPanelChangeNotification = QStringLiteral("VexelShowPanelChange");

namespace {
// Marks the panel views of modules, so a module never deletes another's view it hosts.
constexpr const char* kModuleViewProperty = "vexelModulePanelView";
}  // namespace

VexelModuleController::VexelModuleController() = default;

VexelModuleController::~VexelModuleController() {
    // The observer captured this, so it is dropped before the views go; no panel change can then
    // arrive halfway through the removal.
    panelObservation_.reset();
    removeAllViews();
}

QString VexelModuleController::vexelClassName() const {
    // typeid on the object gives its most derived class, so a subclass gets its own name without
    // overriding anything. During construction or destruction it would give only the class being
    // built or torn down.
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is released with free, which also
    // accepts the null left by a failure.
    std::free(demangled);
    const size_t colon = name.rfind("::");
    // Keeps what follows the last "::", so a::b::VexelThing becomes VexelThing.
    return QString::fromStdString(colon == std::string::npos ? name : name.substr(colon + 2));
}

QString VexelModuleController::className() const {
    QString type = vexelClassName();
    // Removes the word wherever it occurs, not just at the front: VexelThing becomes Thing.
    type.remove(QStringLiteral("Vexel"));
    return type;
}

QSize VexelModuleController::frameSizeForViewNumber(int viewNumber) const {
    // A view numbered 2 or higher gets an empty size and shows nothing until it is resized.
    return viewNumber == 0 || viewNumber == 1 ? QSize(300, 300) : QSize(0, 0);
}

void VexelModuleController::createNormalFromModule(const std::shared_ptr<HZXModuleController>& source,
                                                   const QString& fromPort, const QString& toPort) {
    const auto found = ports().find(toPort);
    // The cast also rejects an output port, so naming a port of the wrong direction is logged in
    // the same way as naming one that does not exist. Each failed check returns before either port
    // is changed.
    const auto destination = found == ports().end() ? nullptr : std::dynamic_pointer_cast<HZXPortIn>(found->second);
    if (!destination) {
        hzx_logging::CoreLog::warn("patch", "No port by name: " + toPort.toStdString());
        return;
    }
    if (!source) {
        hzx_logging::CoreLog::warn("patch", "Nil module passed in to create normal");
        return;
    }
    const auto from = std::dynamic_pointer_cast<HZXPortOut>(source->getPort(fromPort));
    if (!from) {
        hzx_logging::CoreLog::warn("patch", "No port by name: " + fromPort.toStdString());
        return;
    }
    // An existing normal wins, so repeating the call or naming another source later changes
    // nothing.
    if (!destination->isNormalled()) {
        destination->normalTo(from);
    }
}

void VexelModuleController::createInternalNormalFromPort(const QString& fromPort, const QString& toPort) {
    // shared_from_this() needs a module already held by a shared_ptr, so this cannot be called
    // from a constructor.
    createNormalFromModule(shared_from_this(), fromPort, toPort);
}

void VexelModuleController::assignFrontAndBackViews() {
    // The lists are appended to, so a second call without clearing them would enter the views
    // twice. Views from number 2 on enter neither list, and the browse list is left untouched.
    if (!views_.empty()) frontViews_.push_back(views_[0]);
    if (views_.size() >= 2) backViews_.push_back(views_[1]);
}

void VexelModuleController::panelDidChange(const QRVNNotification& notification) {
    // A notification without a panel entry reads as 0 and selects the browse views.
    showViewsForPanel(notification.userInfo.value(QStringLiteral("panel")).toInt());
}

void VexelModuleController::showViewsForPanel(int panel) {
    showBrowseViews(panel == 0);
    showFrontViews(panel == 1);
    // Any number other than 0 and 1, negative ones included, means the back.
    showBackViews(panel != 0 && panel != 1);
}

void VexelModuleController::showViews(const ViewList& views, bool show) {
    for (const auto& view : views) {
        if (view) view->setHidden(!show);
    }
}

VexelModuleContainerView* VexelModuleController::makeContainerView(int) { return new VexelModuleContainerView(); }

void VexelModuleController::createViews() {
    // This empties the lists without deleting widgets, so views from an earlier build have to go
    // through removeAllViews() first.
    views_.clear();
    browseViews_.clear();
    frontViews_.clear();
    backViews_.clear();
    const int count = numberOfViews();
    for (int n = 0; n < count; ++n) {
        QWidget* view = makeContainerView(n);
        // The mark is what removeAllViews() later uses to recognise a panel view hosted inside
        // another module's view.
        view->setProperty(kModuleViewProperty, true);
        view->setGeometry(0, 0, 0, 0);
        // Stored before it is filled, because positionControlsInViewNumber() finds the view by its
        // number. The resize comes first too, since the layout reads the container's height.
        views_.push_back(view);
        view->resize(frameSizeForViewNumber(n));
        positionControlsInViewNumber(n);
    }
    if (!views_.empty()) setView(views_[0]);
    assignFrontAndBackViews();
    // Subscribing last means a panel change finds the lists complete. Assigning the new
    // observation replaces the one from an earlier build.
    panelObservation_ = QRVNNotificationCenter::defaultCenter().addObserver(
        kShowPanelChangeNotification, nullptr, [this](const QRVNNotification& notification) { panelDidChange(notification); });
}

void VexelModuleController::addViewsToContainer(QWidget* container) {
    if (!container) return;
    for (const auto& view : views_) {
        // Qt hides a visible widget when its parent changes, so a view moved while on screen has
        // to be shown again.
        if (view) view->setParent(container);
    }
}

void VexelModuleController::removeAllViews() {
    // Let go of before the loop, since the main view is one of the views about to be deleted.
    setView(nullptr);
    for (const auto& view : views_) {
        if (!view) continue;
        // Another module's panel view hosted in ours (the kaleidoscope's in the transform's) is not ours
        // to delete: it leaves with its own module.
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->property(kModuleViewProperty).toBool()) child->setParent(nullptr);
        }
        // A widget may be deleted only on the thread it lives in. On that thread it goes at once,
        // along with the controls still parented to it.
        if (view->thread() == QThread::currentThread()) {
            view->setParent(nullptr);
            delete view.data();
        } else {
            view->deleteLater();  // a patch swap on the render queue: the view goes on its own thread
        }
    }
    views_.clear();
    frontViews_.clear();
    backViews_.clear();
    browseViews_.clear();
    setView(nullptr);
}

QWidget* VexelModuleController::getPortView(const QString& name) const {
    // Stored and looked up with "View" added, so port "in" is kept as "inView". Callers of both
    // methods pass the bare port name.
    const auto found = keptViews_.find(name + QStringLiteral("View"));
    return found == keptViews_.end() ? nullptr : found->second.data();
}

void VexelModuleController::setPortView(const QString& name, QWidget* view) {
    // A second view under the same name replaces the entry; the earlier widget is not deleted.
    keptViews_[name + QStringLiteral("View")] = view;
}

QWidget* VexelModuleController::viewNumber(int n) const {
    // A number outside the list gives null instead of a bad access, so callers can probe for a
    // view without knowing the count.
    return n >= 0 && size_t(n) < views_.size() ? views_[size_t(n)].data() : nullptr;
}

VexelModuleContainerView* VexelModuleController::containerView(int n) const {
    // Also null when the view exists but is some other kind of widget.
    return dynamic_cast<VexelModuleContainerView*>(viewNumber(n));
}

void VexelModuleController::setValueLabelMaker(const std::shared_ptr<HZXParamScalar>& param,
                                               std::function<QWidget*()> maker) {
    // The maker is only stored here, by param name, and runs in controlView(). It has to be
    // registered before the param's view is first made, as a view that already exists takes no new
    // label.
    if (param) valueLabelMakers_[param->name()] = std::move(maker);
}

// Returns the property's view, with a custom value label if a maker is registered under its name.
// The label must be in the view options before defaultView() runs, because a newly made view picks
// it up there. A label that still has no parent afterwards was not taken and is deleted here.
QWidget* VexelModuleController::controlView(const std::shared_ptr<HZXProperty>& property) {
    if (!property) return nullptr;
    QPointer<QWidget> label;
    std::shared_ptr<HZXControlKnobViewOptions> options;
    const auto maker = valueLabelMakers_.find(property->name());
    if (maker != valueLabelMakers_.end() && maker->second) {
        // A property that is not a scalar param leaves options null, and then no label is made.
        if (auto scalar = std::dynamic_pointer_cast<HZXParamScalar>(property)) options = scalar->viewOptions();
        // A knob view made earlier owns the label it took; a new view needs a new one.
        if (options && !options->valueLabelView) {
            label = maker->second();
            options->valueLabelView = label;
        }
    }
    QWidget* view = property->defaultView();
    // The guarded pointer reads as null if the label has been destroyed in the meantime, so it
    // cannot be deleted twice.
    if (label && !label->parentWidget()) {
        // The view existed already (or none was made): the label found no owner.
        delete label.data();
        // Otherwise the options would keep pointing at the deleted label, and the next call would
        // take it for a live one.
        if (options) options->valueLabelView = nullptr;
    }
    return view;
}

QRVNLEDView* VexelModuleController::addLEDToPort(const std::shared_ptr<HZXPort>& port) {
    // The view the port shows already: one made here would sit in no view, owned by nobody.
    QWidget* portView = port ? port->view() : nullptr;
    // The LED becomes a sibling of the port's view, so the port must be placed in a container
    // first; without one there is no LED and the result is null.
    QWidget* superview = portView ? portView->parentWidget() : nullptr;
    if (!superview) return nullptr;
    auto* led = QRVNLEDView::LEDWithColor(HZXTheme::color(QString::fromLatin1(kHZXThemeBlue)));
    // Takes the gutter and rim from the buttons so the LED matches them; with no button theme it
    // keeps its own colours.
    if (const auto theme = HZXTheme::buttonBaseTheme()) {
        led->setGutterColor(theme->gutterColor);
        led->setRimColor(theme->rimColor);
    }
    led->setParent(superview);
    const QSize size = led->sizeHint().isValid() ? led->sizeHint() : QSize(12, 12);
    // A port view at (50, 80) puts the LED at (56, 71), overlapping the port's top left. Both
    // positions are in the parent's coordinates.
    led->setGeometry(portView->x() + 6, portView->y() - 9, size.width(), size.height());
    // A child added to a window already on screen stays hidden until it is shown.
    led->show();
    return led;
}

HZXControlLabelView* VexelModuleController::addModuleNameLabelToView(QWidget* view) {
    return addModuleNameLabelToView(view, displayName());
}

HZXControlLabelView* VexelModuleController::addModuleNameLabelToView(QWidget* view, const QString& text) {
    if (!view) return nullptr;
    auto options = HZXControlLabelViewOptions::defaultOptions();
    options->setLabel(text);
    options->fontSize = 15;
    // The width is taken once, so the view must have its final size before the label is added.
    options->frameSize = QSize(view->width(), 20);
    HZXControlLabelView* label = HZXControlLabelView::controlWithViewOptions(*options);
    label->setParent(view);
    label->move(0, 15);
    label->show();
    return label;
}

void VexelModuleController::positionControlsInViewNumber(int viewNumber) {
    // this-> is needed because the parameter hides the method of the same name.
    QWidget* container = this->viewNumber(viewNumber);
    if (!container) return;
    std::vector<QWidget*> controls;
    if (viewNumber == 0) {
        for (const auto& [name, param] : params()) {
            // Properties without a view are dropped here, as placeInDefaultLayout() uses each
            // pointer untested. The controls follow the iteration order of the params, or of the
            // ports on view 1; other view numbers place nothing.
            if (QWidget* view = controlView(param)) controls.push_back(view);
        }
    } else if (viewNumber == 1) {
        for (const auto& [name, port] : ports()) {
            if (QWidget* view = controlView(port)) controls.push_back(view);
        }
    }
    placeInDefaultLayout(controls, container);
}

// Stacks controls downwards and starts a new column when one does not fit. In a container 300
// high, heights of 100, 100 and 120 give (0, 0), (0, 100) and then (80, 0), because 200 + 120
// exceeds 300. The next control starts at y = 120. Columns are 80 apart whatever the controls'
// width, and a control taller than the container also moves on a column.
void VexelModuleController::placeInDefaultLayout(const std::vector<QWidget*>& controls, QWidget* container) {
    int x = 0;
    int y = 0;
    for (QWidget* control : controls) {
        control->setParent(container);
        control->move(x, y);
        const int h = control->height();
        if (y + h > container->height()) {
            x += 80;
            control->move(x, 0);
            y = h;
        } else {
            y += h;
        }
    }
}

QRectF VexelModuleController::gridRectForContainerSize(QSizeF size) {
    QRectF rect(QPointF(0, 0), size);
    // For 300 by 300 this gives -10 to 310 both ways, and the next step lowers the top to 10,
    // leaving 320 by 300. The rectangle may reach past the container because cell centres lie well
    // inside it.
    rect.adjust(-10, -10, 10, 10);
    rect.setTop(rect.top() + 20);  // flipped: the minimum-y edge is the top
    return rect;
}

QPointF VexelModuleController::gridCellCentre(int index, int count, int columns, const QRectF& rect) {
    // Fewer than one column is treated as one, which also avoids dividing by zero below.
    const int c = columns < 1 ? 1 : columns;
    // Rounds up, so a partly filled last row counts: 5 controls in 2 columns make (5 + 1) / 2 = 3
    // rows.
    const int rows = (count + c - 1) / c;
    const int i = index % c;
    const int j = index / c;
    // Dividing by one more than the number of cells leaves the same gap at the edges as between
    // centres. With those 5 controls, index 3 is column 1, row 1; in the rectangle (-10, 10) of
    // 320 by 300 its centre is x = -10 + 2 * 320 / 3 = 203.3 and y = 10 + 2 * 300 / 4 = 160.
    return {rect.x() + (i + 1) * rect.width() / (c + 1), rect.y() + (j + 1) * rect.height() / (rows + 1)};
}

void VexelModuleController::addGridOfProperties(const std::vector<std::shared_ptr<HZXProperty>>& properties,
                                                QWidget* container, int columns) {
    if (!container) return;
    addGridOfProperties(properties, container, columns, gridRectForContainerSize(QSizeF(container->size())));
}

void VexelModuleController::addGridOfProperties(const std::vector<std::shared_ptr<HZXProperty>>& properties,
                                                QWidget* container, int columns, const QRectF& rect) {
    if (!container) return;
    // Counts properties without a view too, so the row spacing follows the list passed in while
    // the cells themselves fill without holes.
    const int count = int(properties.size());
    int cell = 0;
    for (const auto& property : properties) {
        QWidget* view = controlView(property);
        if (!view) continue;  // a control without a view takes no cell
        view->setParent(container);
        const QPointF centre = gridCellCentre(cell++, count, columns, rect);
        // Turns the centre into a top-left corner: a view 60 wide centred on 203.3 starts at x =
        // 173.
        view->move(int(std::lround(centre.x() - view->width() / 2.0)), int(std::lround(centre.y() - view->height() / 2.0)));
    }
}

std::shared_ptr<HZXParamScalarSnapshots> VexelModuleController::addKnobParam(const QString& name,
                                                                           const QString& displayName,
                                                                           double minValue, double maxValue,
                                                                           double defaultValue) {
    // Like createInternalNormalFromPort(), this needs the module to be owned by a shared_ptr
    // already.
    auto param = HZXParam::paramWithName<HZXParamScalarSnapshots>(name, shared_from_this());
    param->setDisplayName(displayName);
    auto options = std::make_shared<HZXControlKnobViewOptions>();
    options->setLabel(displayName);
    options->minValue = minValue;
    options->maxValue = maxValue;
    options->setDefaultValue(defaultValue);
    param->setViewOptions(options);
    // Added last, so the param enters the module with its range, default and label complete.
    addParam(param);
    return param;
}

// Places view 0 inside view 0 of the module named hostName and the remaining views in the
// container. When the host is absent or is not a VexelModuleController, view 0 keeps the parent it
// has.
void VexelModuleController::addViewsWithKnobViewInsideModule(const QString& hostName, QWidget* container) {
    QWidget* host = nullptr;
    if (auto owner = delegate()) {
        const auto modules = owner->modulesByName();
        const auto found = modules.find(hostName.toStdString());
        if (found != modules.end()) {
            if (auto vexel = std::dynamic_pointer_cast<VexelModuleController>(found->second)) host = vexel->viewNumber(0);
        }
    }
    for (size_t n = 0; n < views_.size(); ++n) {
        QWidget* view = views_[n].data();
        if (!view) continue;
        if (n == 0) {
            // The border goes off even if no host was found. The container declared here is the
            // view itself and hides the parameter of that name within this statement.
            if (auto* container = dynamic_cast<VexelModuleContainerView*>(view)) container->setDrawsBorders(false);
            // The host does not become the owner for good: the mark from createViews() makes its
            // removeAllViews() detach this view instead of deleting it.
            if (host) view->setParent(host);
        } else if (container) {
            view->setParent(container);
        }
    }
}

// The result follows the order of names, not of the params, so a caller can use it to arrange a
// grid. Unknown names are skipped silently, and a name given twice appears twice.
std::vector<std::shared_ptr<HZXProperty>> VexelModuleController::paramsNamed(const std::vector<QString>& names) const {
    std::vector<std::shared_ptr<HZXProperty>> found;
    for (const auto& name : names) {
        const auto param = params().find(name);
        if (param != params().end() && param->second) found.push_back(param->second);
    }
    return found;
}

std::vector<std::shared_ptr<HZXProperty>> VexelModuleController::portsNamed(const std::vector<QString>& names) const {
    std::vector<std::shared_ptr<HZXProperty>> found;
    for (const auto& name : names) {
        const auto port = ports().find(name);
        // Same rules as paramsNamed(): order kept, unknown or null ports left out.
        if (port != ports().end() && port->second) found.push_back(port->second);
    }
    return found;
}

HZXArrowView* VexelModuleController::addArrow(QWidget* view, HZXArrowAttachmentPoint start, HZXArrowAttachmentPoint end,
                                              const QRect& frame) {
    if (!view) return nullptr;
    HZXArrowView* arrow = HZXArrowView::arrowFromCorner(start, end);
    // The view owns the arrow from here on and deletes it with its other children; the frame is in
    // that view's coordinates.
    arrow->setParent(view);
    arrow->setGeometry(frame);
    arrow->show();
    return arrow;
}
