// Image groups: logical size, the counting of frames, sharing and cloning.
#include <gtest/gtest.h>

#include <string.h>

#include "foundation/KwImage.h"

using namespace KwSDK;

namespace {

// A frame that records its destruction.
class WatchedImage : public KwImage {
public:
    // The byte count is capped at 26, the length of the literal, so a large w * h never claims
    // bytes beyond it; a 1 x 1 frame passes 1.
    WatchedImage(int w, int h, bool* deleted)
        : KwImage(IMAGE_TYPE_GRAY8, "abcdefghijklmnopqrstuvwxyz", w * h > 26 ? 26 : w * h, 0, 0, w, h, 0),
          flag(deleted)
    {
    }
    // Writes through the caller's pointer, so the bool must outlive the last reference to the
    // frame.
    ~WatchedImage() override { *flag = true; }
    bool* flag;
};

KwImage* NewFrame(int w, int h)
{
    // The buffer is 10 bytes whatever the size, even for 10 x 20, so these frames serve to check
    // sizes, counts and copied bytes, not pixel positions.
    KwImage* image = new KwImage(IMAGE_TYPE_GRAY8, "0123456789", 10, 0, 0, w, h, 0);
    // The caller owns this one reference and must release it, even after adding the frame to a
    // group.
    image->AddRef();
    return image;
}

TEST(ImageGroupTest, LogicalSizeFallsBackToTheLargestFrame)
{
    KwImageGroup group;
    EXPECT_EQ(group.GetWidth(), 0);
    KwImage* a = NewFrame(10, 20);
    KwImage* b = NewFrame(30, 5);
    group.Add(a);
    group.Add(b);
    a->Release();
    b->Release();
    // Each dimension takes its own maximum: 30 comes from b and 20 from a, though no frame is 30 x
    // 20.
    EXPECT_EQ(group.GetWidth(), 30);
    EXPECT_EQ(group.GetHeight(), 20);
    group.SetWidth(8);
    EXPECT_EQ(group.GetWidth(), 8);
    // Setting one dimension ends the fallback for both, so the height reads 0 and not 20.
    EXPECT_EQ(group.GetHeight(), 0);
    group.SetHeight(9);
    EXPECT_EQ(group.GetHeight(), 9);
    EXPECT_STREQ(group.GetTypePath(), "KwObject.KwImageGroup");
}

TEST(ImageGroupTest, IndicesOutsideTheFramesAreRefused)
{
    KwImageGroup group;
    KwImage* a = NewFrame(1, 1);
    group.Add(a);
    group.Add(nullptr);
    EXPECT_EQ(group.GetCount(), 1);
    EXPECT_EQ(group.GetAt(-1), nullptr);
    EXPECT_EQ(group.GetAt(1), nullptr);
    group.RemoveAt(1);
    group.RemoveAt(-1);
    group.SetAt(1, a);
    // A null frame is refused rather than clearing the slot; a must still be there below.
    group.SetAt(0, nullptr);
    EXPECT_EQ(group.GetCount(), 1);
    KwImage* got = group.GetAt(0);
    EXPECT_EQ(got, a);
    // The creator, the group and GetAt hold one reference each, 3 in all, so this release leaves
    // 2.
    EXPECT_EQ(got->Release(), 2) << "GetAt must add exactly one reference";
    a->Release();
}

// The group's own reference keeps a frame alive after its creator lets go,
// until the frame is removed, replaced, or the group goes.
TEST(ImageGroupTest, FramesLiveAsLongAsTheGroupHoldsThem)
{
    bool d1 = false, d2 = false, d3 = false;
    KwImageGroup* group = new KwImageGroup();
    group->AddRef();
    KwImage* f1 = new WatchedImage(1, 1, &d1);
    KwImage* f2 = new WatchedImage(1, 1, &d2);
    KwImage* f3 = new WatchedImage(1, 1, &d3);
    f1->AddRef();
    f2->AddRef();
    f3->AddRef();
    group->Add(f1);
    group->Add(f2);
    f1->Release();
    f2->Release();
    EXPECT_FALSE(d1);
    group->RemoveAt(0);
    EXPECT_TRUE(d1);
    // Removing f1 moved f2 down to slot 0, so this replaces f2 and drops its last reference.
    group->SetAt(0, f3);
    EXPECT_TRUE(d2);
    f3->Release();
    EXPECT_FALSE(d3);
    group->Release();
    EXPECT_TRUE(d3);
}

TEST(ImageGroupTest, ElevenFramesGrowTheSlots)
{
    KwImageGroup group;
    // Widths run from 1 to 11, so the width read back at index 10 shows that growing kept the
    // frames in order.
    for (int i = 0; i < 11; ++i) {
        KwImage* f = NewFrame(i + 1, 1);
        group.Add(f);
        f->Release();
    }
    EXPECT_EQ(group.GetCount(), 11);
    KwImage* last = group.GetAt(10);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetWidth(), 11);
    last->Release();
}

// Assign shares the frame objects; Clone makes new ones with the same bytes
// and leaves out frames without pixels.
TEST(ImageGroupTest, AssignSharesCloneCopies)
{
    KwImageGroup source;
    KwImage* a = NewFrame(2, 2);
    // Has no pixels: Assign still shares it, giving 2 frames, while Clone skips it, giving 1.
    KwImage* empty = new KwImage();
    empty->AddRef();
    source.Add(a);
    source.Add(empty);
    source.SetWidth(5);
    source.SetHeight(6);

    KwImageGroup shared;
    KwImage* old = NewFrame(1, 1);
    shared.Add(old);
    EXPECT_EQ(shared.Assign(&source), &shared);
    EXPECT_EQ(old->Release(), 0) << "Assign must release the old frames";
    EXPECT_EQ(shared.GetCount(), 2);
    KwImage* s0 = shared.GetAt(0);
    EXPECT_EQ(s0, a);
    s0->Release();
    EXPECT_EQ(shared.GetWidth(), 5);
    EXPECT_EQ(shared.GetHeight(), 6);

    KwImageGroup* copy = source.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), 1);
    KwImage* c0 = copy->GetAt(0);
    ASSERT_NE(c0, nullptr);
    EXPECT_NE(c0, a);
    KwBuffer* pa = a->GetBuffer();
    KwBuffer* pc = c0->GetBuffer();
    // Must stop the test on a mismatch, since memcmp below reads pa's size from both buffers.
    ASSERT_EQ(pc->GetSize(), pa->GetSize());
    EXPECT_EQ(memcmp(pa->GetData(0), pc->GetData(0), pa->GetSize()), 0);
    pa->Release();
    pc->Release();
    EXPECT_EQ(c0->Release(), 1) << "the clone group holds its frames once";
    EXPECT_EQ(copy->GetWidth(), 5);
    EXPECT_EQ(copy->Release(), 0);
    // Assigning a group to itself would release its frames before reading them.
    EXPECT_EQ(source.Assign(&source), &source);
    EXPECT_EQ(source.GetCount(), 2);
    KwImage* still = source.GetAt(0);
    EXPECT_EQ(still, a);
    still->Release();
    a->Release();
    empty->Release();
}

} // namespace
