/*
 * Walks a line by stepping the longer axis one pixel at a time and summing the shorter one's share
 * as an error.
 */
#include "picturekit/line_walk.h"

#include <cstdint>

void LineFunction::WalkLine(long x0, long y0, long x1, long y1) {
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    int64_t err = 0;
    long x = x0, y = y0;
    if (dx >= dy) {
        for (int64_t i = 0; i <= dx; ++i) {
            Plot(x, y);
            err += dy;
            x += sx;
            // Strictly greater, so the minor step comes late: (0, 0) to (4, 2) plots y as 0, 0, 0,
            // 1, 1.
            if (err > dx) {
                y += sy;
                err -= dx;
            }
        }
    } else {
        for (int64_t i = 0; i <= dy; ++i) {
            Plot(x, y);
            err += dx;
            y += sy;
            if (err > dy) {
                x += sx;
                err -= dy;
            }
        }
    }
}
