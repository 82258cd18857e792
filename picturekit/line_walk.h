// The stroke's interpolation: every point of a straight line from one pointer position to the
// next, the minor coordinate trailing the ideal line.
#pragma once

class LineFunction {
public:
    virtual void Plot(long x, long y) = 0;
    virtual ~LineFunction() = default;

    // Plots from (x0, y0) on, one point per step of the major axis; a walk from a point to itself
    // plots it once.
    void WalkLine(long x0, long y0, long x1, long y1);
};
