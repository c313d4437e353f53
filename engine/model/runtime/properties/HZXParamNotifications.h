#pragma once
// Names of the patch-wide notifications the parameters observe. The application posts them on the render
// queue with a fresh composite undo group under HZX_UNDO_GROUP_KEY, and registers that group afterwards.

#include "engine/model/runtime/undo/HZXUndoGroup.h"

#include <QMetaType>
#include <QVariant>
#include <QVariantMap>

inline constexpr const char* HZX_PATCH_MUTATE_NOTIFICATION = "HZXPatchMutateNotification";
inline constexpr const char* HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION = "HZXResetKnobsAndSwitchesNotification";
inline constexpr const char* HZX_UNDO_GROUP_KEY = "undoGroup";
// The same names under the spelling the application's commands use.
inline constexpr const char* HZXPatchMutateNotification = HZX_PATCH_MUTATE_NOTIFICATION;
inline constexpr const char* HZXResetKnobsAndSwitchesNotification = HZX_RESET_KNOBS_AND_SWITCHES_NOTIFICATION;

Q_DECLARE_METATYPE(HZXUndoGroupRef)

// The group under "undoGroup" in a notification's user information, or none.
inline HZXUndoGroupRef undoGroupFromUserInfo(const QVariantMap& userInfo) {
    const QVariant entry = userInfo.value(QString::fromLatin1(HZX_UNDO_GROUP_KEY));
    return entry.canConvert<HZXUndoGroupRef>() ? entry.value<HZXUndoGroupRef>() : nullptr;
}

inline QVariantMap userInfoWithUndoGroup(const HZXUndoGroupRef& group) {
    QVariantMap userInfo;
    userInfo.insert(QString::fromLatin1(HZX_UNDO_GROUP_KEY), QVariant::fromValue(group));
    return userInfo;
}
