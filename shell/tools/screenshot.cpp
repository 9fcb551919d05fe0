// Saves what the X display shows as a PNG: oru_screenshot [--window] OUT.png
// With --window, only the largest window on the display (the application's, under a virtual
// display that shows nothing else).
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

namespace {

// The largest mapped top-level window, in root coordinates; false when there is none.
bool largest_window(GdkWindow* root, GdkRectangle* out) {
    Display* display = GDK_WINDOW_XDISPLAY(root);
    Window root_id = GDK_WINDOW_XID(root), parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(display, root_id, &root_id, &parent, &children, &n)) return false;
    long best = 0;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable || a.c_class != InputOutput) continue;
        long area = long{a.width} * a.height;
        if (area > best) {
            best = area;
            *out = GdkRectangle{a.x, a.y, a.width, a.height};
        }
    }
    if (children) XFree(children);
    return best > 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool window_only = argc == 3 && std::strcmp(argv[1], "--window") == 0;
    if (argc != 2 && !window_only) {
        std::fprintf(stderr, "usage: oru_screenshot [--window] OUT.png\n");
        return 2;
    }
    const char* out = argv[argc - 1];
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "oru_screenshot: no display\n");
        return 1;
    }
    GdkWindow* root = gdk_get_default_root_window();
    GdkRectangle area{0, 0, gdk_window_get_width(root), gdk_window_get_height(root)};
    if (window_only && !largest_window(root, &area)) {
        std::fprintf(stderr, "oru_screenshot: no window is shown\n");
        return 1;
    }
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, area.x, area.y, area.width, area.height);
    GError* error = nullptr;
    if (!shot || !gdk_pixbuf_save(shot, out, "png", &error, nullptr)) {
        std::fprintf(stderr, "oru_screenshot: %s\n", error ? error->message : "cannot read the display");
        return 1;
    }
    g_object_unref(shot);
    return 0;
}
