// A plain X client that takes the keyboard focus when mapped, standing in for the program the
// user writes in. Prints its window id once mapped; ends with the X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 700, 300, 300, 200, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "qb-focus-holder");

    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize;
    size->x = 700;
    size->y = 300;
    size->width = 300;
    size->height = 200;
    XSetWMNormalHints(display, window, size);
    XFree(size);

    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(display, window, hints);
    XFree(hints);

    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            std::printf("%lu\n", window);
            std::fflush(stdout);
        }
    }
}
