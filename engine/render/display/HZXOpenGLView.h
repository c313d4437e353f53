// HZXOpenGLView: the base of the windows that show frames through OpenGL: a QWindow with an OpenGL
// surface whose context (made by a subclass once a renderer connects) is guarded by a mutex per
// view, the stand-in for a context lock. The context is current only on the thread that draws
// (the renderer destinations' queue), which a QWindow allows on xcb. Views are made through
// create(), which runs setup() once the object is complete and makes sure the window is deleted
// on the GUI thread whichever thread lets go of it last.
//
// Threads: construction, events, sizes and scale on the GUI thread; lockContext, makeCurrentContext
// and drawing on the drawing thread.
#pragma once

#include <QOpenGLContext>
#include <QWindow>

#include <memory>
#include <mutex>

class HZXOpenGLView : public QWindow {
public:
    ~HZXOpenGLView() override;

    template <class View, class... Args>
    static std::shared_ptr<View> create(Args&&... args) {
        std::shared_ptr<View> view(new View(std::forward<Args>(args)...), [](View* v) { v->deleteLater(); });
        view->setup();
        return view;
    }

    // The hook subclasses extend (each calls its base first).
    virtual void setup();
    void lockContext() { contextLock_.lock(); }
    void unlockContext() { contextLock_.unlock(); }
    // Makes the view's context current on this thread unless it already is; false without a context
    // or a window to draw into.
    bool makeCurrentContext();
    virtual void backingStoreScaleUpdated() {}
    bool isOpaque() const { return true; }

    QOpenGLContext* openGLContext() const { return context_.get(); }

protected:
    HZXOpenGLView();
    void scaleDidChange() { backingStoreScaleUpdated(); }

    std::unique_ptr<QOpenGLContext> context_;
    std::mutex contextLock_;
};
