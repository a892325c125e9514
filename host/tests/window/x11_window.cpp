// Small X11 helper for the window tests:
//   x11-window close WINDOW_ID        asks a window to close as a window manager would
//   x11-window shot WINDOW_ID FILE    saves what the window shows: a PNG file for a person to look at, or
//                                     a binary PPM file (FILE ending in .ppm) for a test to compare

#include "glib/gobject_ptr.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Deleters for std::unique_ptr, so the display, the output file and the captured image are
// released on every early return.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// Sends the client message a window manager sends for a close request: WM_PROTOCOLS carrying
// WM_DELETE_WINDOW, with format 32 so the atom travels in data.l. The window's client decides what
// to do with it; the result is always 0 because XSendEvent's status is not checked.
int close_window(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Pushes the queued request to the server now rather than leaving it in Xlib's output buffer.
    XFlush(display);
    return 0;
}

int shoot_window(Display* display, Window window, char const* file)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(display, window, &attributes))
        return std::fputs("no such window\n", stderr), 1;
    // Captures the whole window, from its origin to the width and height just read, as a ZPixmap
    // with all planes.
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap));
    if (!image)
        return std::fputs("cannot read the window's pixels\n", stderr), 1;
    int const width = attributes.width, height = attributes.height;
    std::vector<guchar> rgb(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(image.get(), x, y);
            guchar* out = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            // Each channel is masked and then shifted by a fixed amount, which fits masks of
            // 0xff0000, 0xff00 and 0xff: pixel 0x336699 gives red 0x33, green 0x66 and blue 0x99.
            out[0] = guchar((pixel & image->red_mask) >> 16);
            out[1] = guchar((pixel & image->green_mask) >> 8);
            out[2] = guchar(pixel & image->blue_mask);
        }
    }
    // A name ending in .ppm gets a binary P6 file: a text header with width, height and maximum
    // 255, then the raw RGB rows from top to bottom.
    if (std::string_view(file).ends_with(".ppm")) {
        std::unique_ptr<FILE, FileCloser> out(std::fopen(file, "wb"));
        if (!out)
            return std::fprintf(stderr, "cannot write %s\n", file), 1;
        std::fprintf(out.get(), "P6\n%d %d\n255\n", width, height);
        if (std::fwrite(rgb.data(), 1, rgb.size(), out.get()) != rgb.size())
            return std::fprintf(stderr, "cannot write %s\n", file), 1;
        return 0;
    }
    // The pixbuf borrows rgb with no destroy callback, so rgb must outlive it; both end with this
    // function. Rows are packed at width * 3 bytes with no alpha.
    auto pixbuf = norvane::glib::GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
        rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, width, height, width * 3, nullptr, nullptr));
    norvane::glib::ErrorPtr error;
    if (!gdk_pixbuf_save(pixbuf.get(), file, "png", error.out(), nullptr))
        return std::fprintf(stderr, "cannot save %s: %s\n", file, error.message().c_str()), 1;
    return 0;
}

}

int main(int argc, char** argv)
{
    bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    bool shot = argc == 4 && std::strcmp(argv[1], "shot") == 0;
    if (!close && !shot) {
        std::fputs("usage: x11-window close WINDOW_ID | x11-window shot WINDOW_ID FILE.png|FILE.ppm\n", stderr);
        return 2;
    }
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        std::fputs("cannot open the display\n", stderr);
        return 1;
    }
    // Base 0 accepts a decimal id or a 0x-prefixed hexadecimal one.
    Window window = std::strtoul(argv[2], nullptr, 0);
    return close ? close_window(display.get(), window) : shoot_window(display.get(), window, argv[3]);
}
