#pragma once
// A button made of child buttons: an ordered list of simple buttons sharing one theme, tooltips, a selected
// index, a target and action, and the "selectedIndex" binding through which a selection made by the user is
// pushed to the bound model (and through which the model's value selects a child, without any push,
// action or delegate call). The plain container places nothing itself; the segmented and choice buttons
// lay their children out. Children are only ever added. GUI thread.

#include "foundation/bindings/WQBindable.h"
#include "foundation/views/QRVNSetupView.h"
#include "widgets/button/QRVNButtonDelegate.h"
#include "widgets/button/QRVNButtonSelection.h"
#include "widgets/button/QRVNButtonSimple.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QRVNButtonContainer : public QRVNSetupView,
                            public QRVNButtonDelegate,
                            public WQBindable,
                            protected QRVNButtonSelectionSink {
public:
    explicit QRVNButtonContainer(QWidget* parent = nullptr) : QRVNButtonContainer(QRVNButtonSelection::Kind::Plain, parent) {}
    ~QRVNButtonContainer() override;

    template <class T = QRVNButtonContainer>
    static T* button() { return QRVNSetupView::create<T>(); }
    template <class T = QRVNButtonContainer>
    static T* buttonWithTitles(const QStringList& titles) {
        T* container = button<T>();
        for (const QString& title : titles)
            container->addButtonWithTitle(title);
        return container;
    }
    template <class T = QRVNButtonContainer>
    static T* buttonWithMonochromeImages(const QList<QImage>& images) {
        T* container = button<T>();
        for (const QImage& image : images)
            container->addButtonWithMonochromeImage(image);
        return container;
    }

    QRVNButtonSimple* addButtonWithTitle(const QString& title);
    QRVNButtonSimple* addButtonWithMonochromeImage(const QImage& image);
    // Appends a child (ignored for none or a child already there); the container takes ownership.
    void addButton(QRVNButtonSimple* button);
    virtual void addButton(QRVNButtonSimple* button, qsizetype index);

    const QList<QRVNButtonSimple*>& children() const { return children_; }
    std::uint64_t selectedIndex() const { return selection_.selectedIndex(); }
    // The binding's direction: selects the child without push, action or delegate; an index at or past the
    // children is ignored.
    void setSelectedIndex(std::uint64_t index);
    void selectButton(QRVNButtonSimple* button, bool notify = true);
    void selectButtonAtIndex(std::uint64_t index, bool notify = true);
    void deselectButton(QRVNButtonSimple* button);
    void deselectButtonAtIndex(std::uint64_t index);

    const std::shared_ptr<QRVNButtonTheme>& sharedTheme() const { return sharedTheme_; }
    virtual void setSharedTheme(std::shared_ptr<QRVNButtonTheme> theme);
    const QStringList& tooltips() const { return tooltips_; }
    void setTooltips(const QStringList& tooltips);
    bool disabled() const { return disabled_; }
    // Disables every child, then stores the flag. (Hides QWidget::setDisabled on purpose, as buttons do.)
    virtual void setDisabled(bool disabled);
    QObject* target() const { return target_; }
    void setTarget(QObject* target) { target_ = target; }
    const QByteArray& action() const { return action_; }
    void setAction(const QByteArray& action) { action_ = action; }

    // Bindings.
    QStringList exposedBindings() const override { return {QStringLiteral("selectedIndex")}; }

    // Children's delegate.
    void buttonClicked(QRVNButtonSimple* button) override;

protected:
    QRVNButtonContainer(QRVNButtonSelection::Kind kind, QWidget* parent);
    void setup() override;
    void setValueForBinding(const QString& binding, const QVariant& value) override;
    void updateTooltips();
    void updateTooltipForChildAtIndex(qsizetype index);
    // Places the children for the current size (nothing in the plain container).
    virtual void updateConstraints() {}
    void resizeEvent(QResizeEvent* event) override;
    // A child's size changed (its title, image or theme): the children are placed again.
    bool event(QEvent* event) override;

    // Selection effects.
    bool isChildSelected(std::size_t index) const override;
    void setChildSelected(std::size_t index, bool selected) override;
    void pushSelectedIndex(std::uint64_t index) override;
    void performAction() override;
    void delegateSelectedIndex(std::uint64_t) override {}
    void delegateDeselectedIndex(std::uint64_t) override {}
    void showOnlyChild(std::size_t) override {}

    QRVNButtonSelection selection_;

private:
    QList<QRVNButtonSimple*> children_;
    std::shared_ptr<QRVNButtonTheme> sharedTheme_;
    QStringList tooltips_;
    QPointer<QObject> target_;
    QByteArray action_;
    bool disabled_ = false;
};
