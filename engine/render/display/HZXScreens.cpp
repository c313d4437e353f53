/*
 * Gives screens their ids and names that can be told apart. A name starts from maker and model;
 * names that read alike gain the pixel size, then the output name, then a number. HZXQtScreens
 * hands out an id when it first meets a screen pointer and keeps the pair in known_, which its
 * lookups in both directions go through. Removing a screen drops its pair, and since the counter
 * only goes up, a screen added later gets a new id.
 */
#include "engine/render/display/HZXScreens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

HZXScreenDescription HZXDescriptionOfScreen(const QScreen* screen) {
    if (!screen) {
        return {};
    }
    // QScreen::size() is in device-independent pixels, so the ratio turns it into real ones: 1280
    // x 720 at ratio 2 is described as 2560 x 1440.
    return {screen->manufacturer(), screen->model(), screen->name(), screen->size() * screen->devicePixelRatio()};
}

QString HZXDisplayNameForScreen(const HZXScreenDescription& screen) {
    const QString manufacturer = screen.manufacturer.simplified();
    const QString model = screen.model.simplified();
    QString name;
    // EDIDs often name the maker in the model too ("Dell Inc." and "DELL U2720Q"): said once.
    const QString maker = manufacturer.section(QLatin1Char(' '), 0, 0);
    // Maker "Maker Inc." with model "X27" gives "Maker Inc. X27", but with model "MAKER X27" the
    // model stands alone. An empty model leaves just the maker.
    if (!manufacturer.isEmpty() && !model.startsWith(maker, Qt::CaseInsensitive)) {
        name = model.isEmpty() ? manufacturer : manufacturer + QLatin1Char(' ') + model;
    } else {
        name = model;
    }
    if (name.isEmpty()) {
        name = screen.outputName.simplified();
    }
    return name.isEmpty() ? QStringLiteral("Unknown Display") : name;
}

QString HZXDisplayNameForScreen(const QScreen* screen) {
    return screen ? HZXDisplayNameForScreen(HZXDescriptionOfScreen(screen)) : QStringLiteral("Unknown Display");
}

namespace {

// Adds `detail` to the names that read like another's; details already in a name are not repeated.
void tellApart(QStringList& names, QStringList& details, const std::function<QString(int)>& detail) {
    // `names` stays unchanged during the loop, so each member of an alike group sees the same
    // count and gets its detail, the last one included.
    for (int i = 0; i < names.size(); ++i) {
        if (names.count(names[i]) < 2) {
            continue;
        }
        const QString more = detail(i);
        if (!more.isEmpty() && !details[i].contains(more)) {
            details[i] = details[i].isEmpty() ? more : details[i] + QStringLiteral(", ") + more;
        }
    }
}

}  // namespace

QStringList HZXDisplayNamesForScreens(const std::vector<HZXScreenDescription>& screens) {
    QStringList plain;
    for (const HZXScreenDescription& screen : screens) {
        plain << HZXDisplayNameForScreen(screen);
    }
    QStringList details(plain.size(), QString());
    // Rebuilds the names from the plain ones and the details so far, e.g. "Panel (1920 x 1080,
    // DP-1)". It must run again after each pass, or the next would compare outdated names.
    auto named = [&] {
        QStringList names;
        for (int i = 0; i < plain.size(); ++i) {
            names << (details[i].isEmpty() ? plain[i] : plain[i] + QStringLiteral(" (") + details[i] + QLatin1Char(')'));
        }
        return names;
    };
    QStringList names = named();
    // With three screens named "Panel", two of 1920 x 1080 and one of 2560 x 1440, this pass gives
    // all three their size. The next adds the output name only to the two that still match.
    tellApart(names, details, [&](int i) {
        const QSize size = screens[size_t(i)].size;
        return size.isEmpty() ? QString() : QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    });
    names = named();
    tellApart(names, details, [&](int i) {
        const QString output = screens[size_t(i)].outputName.simplified();
        // A screen with neither maker nor model is already called by its output name, which would
        // only be repeated.
        return output == plain[i] ? QString() : output;
    });
    names = named();
    // Alike in everything they tell: numbered in the system's order.
    QStringList numbered = names;
    for (int i = 0; i < names.size(); ++i) {
        if (names.count(names[i]) < 2) {
            continue;
        }
        // Counts equal names before this one in `names`, not in `numbered`, where earlier ones
        // already carry a number. Two equal "Panel" entries become "Panel 1" (0 + 1) and "Panel 2"
        // (1 + 1).
        const int place = int(std::count(names.begin(), names.begin() + i, names[i])) + 1;
        numbered[i] = names[i] + QStringLiteral(" %1").arg(place);
    }
    return numbered;
}

HZXQtScreens::HZXQtScreens() {
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, &connections_, [this](QScreen*) { screensChanged(); });
    QObject::connect(app, &QGuiApplication::screenRemoved, &connections_, [this](QScreen* gone) {
        // Dropped before the notice goes out. Ids are matched by pointer, so a stale entry could
        // pass its id to a new screen allocated at the same address.
        std::erase_if(known_, [gone](const Known& k) { return k.screen == gone; });
        screensChanged();
    });
    for (QScreen* screen : QGuiApplication::screens()) {
        // Called for its side effect: the screens present now get their ids in list order.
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
    // First sight of this screen: it is recorded even though the method is const, so asking again
    // gives the same id.
    known_.push_back({screen, nextID_});
    return nextID_++;
}

QScreen* HZXQtScreens::HZXScreenForDisplayID(uint32_t displayID) const {
    for (QScreen* screen : QGuiApplication::screens()) {
        // 0 is the answer for a null screen, so it is never looked up as an id.
        if (displayID != 0 && HZXDisplayIDForScreen(screen) == displayID) {
            return screen;
        }
    }
    return nullptr;
}

std::vector<HZXScreenInfo> HZXQtScreens::screens() const {
    const QList<QScreen*> all = QGuiApplication::screens();
    std::vector<HZXScreenDescription> descriptions;
    for (QScreen* screen : all) {
        descriptions.push_back(HZXDescriptionOfScreen(screen));
    }
    const QStringList names = HZXDisplayNamesForScreens(descriptions);
    std::vector<HZXScreenInfo> out;
    for (int i = 0; i < all.size(); ++i) {
        // Both lists follow the order of `all`, so names[i] belongs to all[i].
        out.push_back({HZXDisplayIDForScreen(all[i]), names[i], all[i]->geometry(), all[i]});
    }
    return out;
}

uint32_t HZXQtScreens::mainDisplayID() const {
    // The screen with the focused window counts as the main one; the system's primary screen is
    // used only when no window of the application has focus.
    if (QWindow* key = QGuiApplication::focusWindow()) {
        return HZXDisplayIDForScreen(key->screen());
    }
    return HZXDisplayIDForScreen(QGuiApplication::primaryScreen());
}

uint32_t HZXQtScreens::displayIDForWindow(const QWindow* window) const {
    return window ? HZXDisplayIDForScreen(window->screen()) : 0;
}
