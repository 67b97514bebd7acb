// korvanel-pixel-at WINDOW X Y: prints the colour the X server shows at (X, Y) of a window, as
// rrggbb. For scenarios that check what a user sees, where no screenshot tool is at hand.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: korvanel-pixel-at WINDOW X Y\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return usage();
    char *end = nullptr;
    const unsigned long window = std::strtoul(argv[1], &end, 0);
    if (*end != '\0')
        return usage();
    const long x = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || x < 0 || x > 32767)
        return usage();
    const long y = std::strtol(argv[3], &end, 10);
    if (*end != '\0' || y < 0 || y > 32767)
        return usage();

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "korvanel-pixel-at: cannot connect to the X server\n");
        xcb_disconnect(c);
        return 1;
    }
    xcb_generic_error_t *error = nullptr;
    const auto cookie =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, static_cast<xcb_drawable_t>(window),
                      static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u);
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c, cookie, &error), &std::free);
    int status = 0;
    if (!image || xcb_get_image_data_length(image.get()) < 4 || image->depth < 24) {
        std::fprintf(stderr, "korvanel-pixel-at: no 24-bit pixel at %ld,%ld of window 0x%lx%s\n", x,
                     y, window, error ? " (X error)" : "");
        status = 1;
    } else {
        // A 24- or 32-bit Z pixmap pixel in 32 bits, red in the third byte from the low end;
        // the server says which end comes first.
        const uint8_t *p = xcb_get_image_data(image.get());
        const bool lsbFirst = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        const int r = lsbFirst ? p[2] : p[1];
        const int g = lsbFirst ? p[1] : p[2];
        const int b = lsbFirst ? p[0] : p[3];
        std::printf("%02x%02x%02x\n", r, g, b);
    }
    std::free(error);
    xcb_disconnect(c);
    return status;
}
