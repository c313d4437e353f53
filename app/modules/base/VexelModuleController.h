#pragma once
// The base of the application's fourteen module controllers, on the engine's HZXModuleController: a
// fixed number of panel views per module (one container per view number), which of them the knobs panel
// and the patch panel show, showing and hiding them when the shell posts a panel change, the default
// and grid control layouts, and the normals (default connections) a module makes to another.
//
// The module type string is the class name without "Vexel" ("VexelTransform" stores "Transform"): the
// engine derives the stored type from className() by removing "HZX" and "Controller" only, so this base
// answers className() with the type string and keeps the full name in vexelClassName().
//
// Every panel view is a VexelModuleContainerView (background, module border and gutter). Knob views
// may carry a value label of the module's own (setValueLabelMaker): the label is made just before the
// knob view, which then owns it.
//
// Threads: setup, views, layout, panel changes and normals on the main thread; the engine's static and
// per-frame hooks on the render queue.
#include "engine/model/patch/HZXModuleController.h"
#include "app/modules/base/VexelModuleContainerView.h"
#include "engine/ui/HZXArrowAttachmentPoint.h"
#include "engine/model/runtime/properties/HZXParamScalar.h"
#include "foundation/extensions/QRVNNotificationCenter.h"

#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class HZXArrowView;
class HZXControlLabelView;
class HZXPort;
class QRVNLEDView;

class VexelModuleController : public HZXModuleController {
public:
    using ViewList = std::vector<QPointer<QWidget>>;

    // Posted by the shell when the user switches panels; user information "panel": 0 browse, 1 knobs,
    // 2 patch.
    static const QString kShowPanelChangeNotification;

    VexelModuleController();
    ~VexelModuleController() override;

    // The class's name with "Vexel" ("VexelTransform"), from the object's dynamic type.
    QString vexelClassName() const;
    // The module type string ("Transform").
    QString className() const override;

    // Panel views: 2 unless a module says otherwise; 300 by 300 for views 0 and 1, empty for others.
    virtual int numberOfViews() const { return 2; }
    virtual QSize frameSizeForViewNumber(int viewNumber) const;

    // Normals: the receiver's input `toPort` is fed by default from `source`'s output `fromPort`, unless
    // it already has a normal. A missing port or module is logged and skipped.
    void createNormalFromModule(const std::shared_ptr<HZXModuleController>& source, const QString& fromPort,
                                const QString& toPort);
    void createInternalNormalFromPort(const QString& fromPort, const QString& toPort);

    // Panels: view 0 on the knobs panel, view 1 on the patch panel.
    virtual void assignFrontAndBackViews();
    void panelDidChange(const QRVNNotification& notification);
    // 0 browse views, 1 knob views, anything else patch views; the other two lists are hidden.
    virtual void showViewsForPanel(int panel);
    void showBrowseViews(bool show) { showViews(browseViews_, show); }
    void showFrontViews(bool show) { showViews(frontViews_, show); }
    void showBackViews(bool show) { showViews(backViews_, show); }

    // HZXModuleController's view hooks.
    void createViews() override;
    void addViewsToContainer(QWidget* container) override;
    void removeAllViews() override;
    // The default layout: view 0 holds the params, view 1 the ports, each in columns 80 points apart
    // filled top to bottom without gaps.
    virtual void positionControlsInViewNumber(int viewNumber);

    // Grid layouts: the container's bounds grown by 10 on every side less 20 at the top, or `rect`;
    // cells row by row, the cell (i, j) centred at (x + (i + 1) w / (c + 1), y + (j + 1) h / (r + 1)).
    void addGridOfProperties(const std::vector<std::shared_ptr<HZXProperty>>& properties, QWidget* container,
                             int columns);
    void addGridOfProperties(const std::vector<std::shared_ptr<HZXProperty>>& properties, QWidget* container,
                             int columns, const QRectF& rect);
    // The rectangle the first grid form uses for a container of that size.
    static QRectF gridRectForContainerSize(QSizeF size);
    // The centre of cell `index` of `count` controls in `columns` columns over `rect`.
    static QPointF gridCellCentre(int index, int count, int columns, const QRectF& rect);

    // Views a module keeps beside its ports (an LED by a jack), by port name: getPortView answers the
    // view kept under "<name>View"; none when the module keeps none.
    QWidget* getPortView(const QString& name) const;
    void setPortView(const QString& name, QWidget* view);

    // A blue LED in the button theme's gutter and rim, in the port view's superview 6 right of the port
    // view's left edge and 9 above its top; none when the port has no view in a view.
    virtual QRVNLEDView* addLEDToPort(const std::shared_ptr<HZXPort>& port);
    // The module's name (or `text`) in 15-point type across the top of the view, at (0, 15), 20 high.
    HZXControlLabelView* addModuleNameLabelToView(QWidget* view);
    HZXControlLabelView* addModuleNameLabelToView(QWidget* view, const QString& text);

    // The view of a param or port for a layout: its value label made first where the module gives one.
    QWidget* controlView(const std::shared_ptr<HZXProperty>& property);

    const ViewList& views() const { return views_; }
    ViewList& browseViews() { return browseViews_; }
    ViewList& frontViews() { return frontViews_; }
    ViewList& backViews() { return backViews_; }
    QWidget* viewNumber(int n) const;
    VexelModuleContainerView* containerView(int n) const;

protected:
    // A snapshot knob parameter with its range and default, added to the module (from setup); the module
    // sets the other knob options (snap values, turns, travel angle, wrapping) on its viewOptions().
    std::shared_ptr<HZXParamScalarSnapshots> addKnobParam(const QString& name, const QString& displayName,
                                                          double minValue, double maxValue, double defaultValue);

    // The knob view of `param` shows the label `maker` makes instead of the built-in value label.
    void setValueLabelMaker(const std::shared_ptr<HZXParamScalar>& param, std::function<QWidget*()> maker);

    // addViewsToContainer for modules whose knob view lives inside another module's: view 0 stops drawing
    // its borders and goes into view 0 of the module named `hostName` (nowhere, and not shown, when there
    // is none), the others into `container`.
    void addViewsWithKnobViewInsideModule(const QString& hostName, QWidget* container);

    // The panel view of one view number.
    virtual VexelModuleContainerView* makeContainerView(int viewNumber);

    // Layout helpers: the named params or ports in the order given (missing names left out), and an
    // arrow between two attachment points over `frame` in `view`.
    std::vector<std::shared_ptr<HZXProperty>> paramsNamed(const std::vector<QString>& names) const;
    std::vector<std::shared_ptr<HZXProperty>> portsNamed(const std::vector<QString>& names) const;
    static HZXArrowView* addArrow(QWidget* view, HZXArrowAttachmentPoint start, HZXArrowAttachmentPoint end,
                                  const QRect& frame);

private:
    static void showViews(const ViewList& views, bool show);
    static void placeInDefaultLayout(const std::vector<QWidget*>& controls, QWidget* container);

    ViewList views_;
    ViewList browseViews_;
    ViewList frontViews_;
    ViewList backViews_;
    std::map<QString, QPointer<QWidget>> keptViews_;  // "<port name>View"
    std::map<QString, std::function<QWidget*()>> valueLabelMakers_;  // by param name
    QRVNNotificationObservation panelObservation_;
};
