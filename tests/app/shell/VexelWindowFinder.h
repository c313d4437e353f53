/*
 * Each search opens its own X connection, tests the root window's direct children one by one for
 * being viewable, then for the pid, then for the size, and closes the connection again. The result
 * is a snapshot: nothing waits here, so a caller expecting a window that is still to appear has to
 * ask again.
 */
#pragma once
// Finds a mapped top-level window of another process on the X display (by its _NET_WM_PID and size),
// for the tests that start the program itself.

#include <QRect>
#include <QSize>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

struct FoundWindow {
    xcb_window_t id = 0;
    // Position is relative to the parent, here the root, so it is in screen coordinates.
    QRect geometry;
};

inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 is only_if_exists: an unknown name is created, so XCB_ATOM_NONE comes back only when
    // the request itself fails.
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// The mapped top-level window of the process with the given size, if there is one now.
inline std::optional<FoundWindow> findWindow(qint64 pid, QSize size) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        // A failed xcb_connect still returns an object that has to be released.
        xcb_disconnect(c);
        return std::nullopt;
    }
    std::optional<FoundWindow> found;
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            const xcb_window_t w = children[i];
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!viewable) continue;
            auto* property = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            // A window without the property still gets a reply, with length 0; checking for 4
            // bytes keeps the read below inside the value.
            const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                              *static_cast<const std::uint32_t*>(xcb_get_property_value(property)) == std::uint32_t(pid);
            free(property);
            if (!ours) continue;
            auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
            if (geometry && geometry->width == size.width() && geometry->height == size.height())
                found = FoundWindow{w, QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
            free(geometry);
        }
        free(tree);
    }
    xcb_disconnect(c);
    return found;
}

}  // namespace
