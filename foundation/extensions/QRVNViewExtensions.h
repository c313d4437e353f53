#pragma once
// Widget geometry and hierarchy helpers. The searches never look above a window: the top-level widget is
// tested, its parent (if any) never is. levels < 0 means unlimited. GUI thread.

#include <QList>
#include <QPointF>
#include <QRect>
#include <QWidget>

class QRVNViewExtensions {
public:
    // The widget's rectangle in its window's coordinates.
    static QRect frameRelativeToWindow(const QWidget* view);
    // That rectangle in screen coordinates; the zero rectangle when the window has no native window yet.
    static QRect frameRelativeToScreen(const QWidget* view);
    // The centre of the widget in its parent's coordinates.
    static QPointF center(const QWidget* view);
    // Whether the widget's window is the active one: hover looks show only there, so a pointer passing over
    // a window behind a dialog or another program's window lights nothing.
    static bool isInActiveWindow(const QWidget* view) { return view && view->isActiveWindow(); }

    // The first widget of kind T among the view and at most `levels` ancestors (the view itself counts).
    template <class T>
    static T* getAncestorOfClass(QWidget* view, int levels = -1) {
        while (view) {
            if (auto* match = dynamic_cast<T*>(view))
                return match;
            if (levels == 0 || view->isWindow())
                return nullptr;
            if (levels > 0)
                --levels;
            view = view->parentWidget();
        }
        return nullptr;
    }
    template <class T>
    static bool isDescendantOfClass(QWidget* view, int levels = -1) {
        return getAncestorOfClass<T>(view, levels) != nullptr;
    }

    // The direct child widgets of kind T, in order (not recursive).
    template <class T>
    static QList<T*> subviewsOfClass(const QWidget* view) {
        QList<T*> found;
        if (!view)
            return found;
        for (QObject* child : view->children())
            if (auto* w = qobject_cast<QWidget*>(child))
                if (auto* match = dynamic_cast<T*>(w))
                    found << match;
        return found;
    }
};
