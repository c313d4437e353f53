#include "engine/model/runtime/rc/HZXRCTargetRegistrarWrapper.h"

#include <QByteArray>

bool HZXRCTargetRegistrarWrapper::registerSender(const HZXRCMessageSenderWrapper* sender, const QString& path) {
    if (!inner_ || !sender || path.isNull()) {
        return false;
    }
    // The engine stops the program on a path that is not UTF-8, and would cut one at a NUL.
    if (!path.isValidUtf16() || path.contains(QChar(u'\0'))) {
        return false;
    }
    const QByteArray utf8 = path.toUtf8();
    HZXRCMessageSenderHandle clone = sender->innerCloned();
    if (!clone) {
        return false;
    }
    // The engine takes the clone over; the path is borrowed for the call (QByteArray keeps it NUL-terminated).
    hzx_rc_register_target(inner_.get(), clone.release(), utf8.constData());
    return true;
}
