#pragma once
// A top-level window that turns every key press, and every press or release of a modifier key, into a
// notification of the default centre, so that objects other than the focused widget can react:
// QRVNEventKeyPressed and QRVNEventFlagsChanged, object the window, user information {"event": the key
// event as a QRVNKeyEventPointer}. Key events reach the window when no child took them; the window takes
// them and does not hand them on. GUI thread.

#include "foundation/views/QRVNSetupView.h"

#include <QKeyEvent>
#include <QMetaType>

#include <memory>

using QRVNKeyEventPointer = std::shared_ptr<const QKeyEvent>;
Q_DECLARE_METATYPE(QRVNKeyEventPointer)

inline constexpr const char* QRVNEventFlagsChanged = "QRVNEventFlagsChanged";
inline constexpr const char* QRVNEventKeyPressed = "QRVNEventKeyPressed";

class QRVNWindow : public QRVNSetupView {
public:
    explicit QRVNWindow(QWidget* parent = nullptr);

    // The modifiers held once the event has taken effect (a modifier key's own press or release counted).
    static Qt::KeyboardModifiers modifiersAfter(const QKeyEvent& event);
    // The key event carried by one of the two notifications, or none.
    static QRVNKeyEventPointer eventOf(const QVariantMap& userInfo);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void postEvent(const char* name, const QKeyEvent* event);
};
