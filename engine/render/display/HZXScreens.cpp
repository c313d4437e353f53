#include "engine/render/display/HZXScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

QString HZXDisplayNameForScreen(const QScreen* screen) {
    if (!screen) {
        return QStringLiteral("Unknown Display");
    }
    const QString model = screen->model().trimmed();
    const QString connector = screen->name().trimmed();
    if (!model.isEmpty() && !connector.isEmpty()) {
        return model + QStringLiteral(" (") + connector + QStringLiteral(")");
    }
    if (!model.isEmpty()) {
        return model;
    }
    if (!connector.isEmpty()) {
        return connector;
    }
    return QStringLiteral("Unknown Display");
}

HZXQtScreens::HZXQtScreens() {
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, &connections_, [this](QScreen*) { screensChanged(); });
    QObject::connect(app, &QGuiApplication::screenRemoved, &connections_, [this](QScreen* gone) {
        std::erase_if(known_, [gone](const Known& k) { return k.screen == gone; });
        screensChanged();
    });
    for (QScreen* screen : QGuiApplication::screens()) {
        HZXDisplayIDForScreen(screen);
    }
}

uint32_t HZXQtScreens::HZXDisplayIDForScreen(const QScreen* screen) const {
    if (!screen) {
        return 0;
    }
    for (const Known& k : known_) {
        if (k.screen == screen) {
            return k.id;
        }
    }
    known_.push_back({screen, nextID_});
    return nextID_++;
}

QScreen* HZXQtScreens::HZXScreenForDisplayID(uint32_t displayID) const {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (displayID != 0 && HZXDisplayIDForScreen(screen) == displayID) {
            return screen;
        }
    }
    return nullptr;
}

std::vector<HZXScreenInfo> HZXQtScreens::screens() const {
    std::vector<HZXScreenInfo> out;
    for (QScreen* screen : QGuiApplication::screens()) {
        out.push_back({HZXDisplayIDForScreen(screen), HZXDisplayNameForScreen(screen), screen->geometry(), screen});
    }
    return out;
}

uint32_t HZXQtScreens::mainDisplayID() const {
    if (QWindow* key = QGuiApplication::focusWindow()) {
        return HZXDisplayIDForScreen(key->screen());
    }
    return HZXDisplayIDForScreen(QGuiApplication::primaryScreen());
}

uint32_t HZXQtScreens::displayIDForWindow(const QWindow* window) const {
    return window ? HZXDisplayIDForScreen(window->screen()) : 0;
}
