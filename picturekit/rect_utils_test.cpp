/*
 * Checks the kit's rectangle union, the paired and single clipping, and the ownership and order of
 * TypeManager. The rectangle tests run tables of inputs with expected results; the last test
 * counts destructor calls to see who frees the registered objects.
 */
#include "picturekit/rect_utils.h"

#include <gtest/gtest.h>

#include "engine/core/fourcc.h"
#include "picturekit/type_manager.h"

using picturekit::GrowRect;

namespace {

TEST(KitRectUnion, EmptyTakesAndIsIgnored) {
    struct Case {
        TRect r, a, want;
    } cases[] = {
        {{0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {{3, 3, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}}, // an empty rectangle takes even an empty one
        {{1, 2, 3, 4}, {50, 50, 0, 0}, {1, 2, 3, 4}},   // an empty addend changes nothing
        {{0, 0, 4, 4}, {10, 10, 5, 5}, {0, 0, 15, 15}},
        {{0, 0, 4, 0}, {10, 10, 5, 5}, {0, 0, 15, 15}}, // width 4, height 0 is not empty
        {{-5, 2, 2, 2}, {0, -3, 1, 1}, {-5, -3, 6, 7}},
    };
    for (const Case& c : cases) {
        // GrowRect changes its first argument, so it works on a copy of the table's entry.
        TRect r = c.r;
        GrowRect(r, c.a);
        EXPECT_EQ(r, c.want);
    }
}

TEST(ClipRectPair, BrushStampsAtTheEdges) {
    const TRect brush(0, 0, 10, 10), canvas(0, 0, 100, 100);
    struct Case {
        TRect dst, wantDst, wantSrc;
    } cases[] = {
        {{-3, 5, 10, 10}, {0, 5, 7, 10}, {3, 0, 7, 10}},
        {{95, 95, 10, 10}, {95, 95, 5, 5}, {0, 0, 5, 5}},
        {{5, -4, 10, 10}, {5, 0, 10, 6}, {0, 4, 10, 6}},
    };
    // A stamp at y -4 loses its top 4 rows: the canvas part becomes y 0 with height 6, and the
    // brush part starts at row 4. At x 95, 5 columns pass the right edge, so only the width
    // shrinks.
    for (const Case& c : cases) {
        TRect src = brush, dst = c.dst;
        ClipRectPair(brush, src, canvas, dst);
        EXPECT_EQ(dst, c.wantDst);
        EXPECT_EQ(src, c.wantSrc);
    }
    for (TRect outside : {TRect(200, 5, 10, 10), TRect(-50, 5, 10, 10), TRect(5, 300, 10, 10)}) {
        TRect src = brush;
        ClipRectPair(brush, src, canvas, outside);
        // One side of 0 is enough for nothing to be copied; the other side may keep its length.
        EXPECT_TRUE(outside.width == 0 || outside.height == 0);
        EXPECT_TRUE(src.width == 0 || src.height == 0);
    }
    // Cutting 2 columns on the left leaves width 8, and the bottom edge at 108 passes 100 by 8,
    // leaving height 2.
    TRect r(-2, 98, 10, 10);
    ClipRectToBounds(canvas, r);
    EXPECT_EQ(r, TRect(0, 98, 8, 2));
}

// Counts destructions in a static shared by all instances, which is why the test sets it to 0
// first.
struct Counted : THeapObject {
    static inline int deleted = 0;
    virtual ~Counted() { ++deleted; }
};

TEST(TypeManager, OwnsAndIteratesInKeyOrder) {
    using Registry = TypeManager<long, Counted>;
    Counted::deleted = 0;
    // The keys are registered out of order, so the sorted walk below cannot come from insertion
    // order.
    const long keys[] = {long(FourCC("selt")), long(FourCC("draw")), long(FourCC("move")),
                         long(FourCC("fill"))};
    for (long k : keys)
        Registry::Instance()->Register(k, new Counted);
    EXPECT_EQ(Registry::Instance()->Lookup(long(FourCC("none"))), nullptr);
    std::vector<long> order;
    for (auto& e : Registry::Instance()->GetMap())
        order.push_back(e.first);
    EXPECT_EQ(order, (std::vector<long>{long(FourCC("draw")), long(FourCC("fill")), long(FourCC("move")),
                                        long(FourCC("selt"))}));
    Registry::DeleteInstance();
    EXPECT_EQ(Counted::deleted, 4);
    // Existing is asked here because it must report the missing registry without making a new one.
    EXPECT_EQ(Registry::Existing(), nullptr);
}

} // namespace
