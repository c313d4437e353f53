#pragma once
// Base of the system's custom views. A view builds itself in one overridable setup(), which runs exactly
// once however the view is made: create<T>() runs it right after construction; a view constructed directly
// (by a form loader, say) runs it when first polished, and anyone may call ensureSetUp() earlier.
// Subclasses call their base's setup() or not, as they need; the base does nothing. GUI thread.

#include <QEvent>
#include <QWidget>

#include <utility>

class QRVNSetupView : public QWidget {
public:
    explicit QRVNSetupView(QWidget* parent = nullptr);

    // A new view of kind T, set up, with a zero frame unless the arguments say otherwise.
    template <class T = QRVNSetupView, class... Args>
    static T* create(Args&&... args) {
        T* view = new T(std::forward<Args>(args)...);
        view->ensureSetUp();
        return view;
    }

    // Runs setup() unless it has run.
    void ensureSetUp();
    bool isSetUp() const { return setUp_; }

protected:
    virtual void setup() {}
    bool event(QEvent* event) override;

private:
    bool setUp_ = false;
};
