// Speed of compositing a full-HD frame, against a plain memcpy of the same
// bytes measured in the same run (the floor any per-pixel loop can reach).
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "foundation/KwPixels.h"

using namespace KwSDK;

namespace {

// Times CompositeImage over full-HD frames and prints the result next to a memcpy of equally many
// result bytes. Frame builds four images from a fixed seed, Best runs a piece of work kRounds
// times and keeps the fastest, and Now supplies the clock. The copy is measured first because the
// printed ratios divide by it. Images are reference counted: main holds the four inputs until the
// report is printed, while the result of a timed call is released inside the timed lambda.
const int kWidth = 1920, kHeight = 1080, kRounds = 15;

double Now()
{
    static LARGE_INTEGER freq;
    // A static starts at zero, so the frequency is queried on the first call and reused later.
    if (!freq.QuadPart)
        QueryPerformanceFrequency(&freq);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / freq.QuadPart;
}

// Random bytes; with binaryAlpha the alpha bytes are 0 or 255 in squares of
// 16, like the shapes in the frames of an animation or an icon.
KwImage* Frame(int type, int bytes, bool binaryAlpha = false)
{
    std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * bytes);
    uint32_t seed = 12345;
    for (size_t i = 0; i < px.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        px[i] = static_cast<uint8_t>(seed >> 16);
        // The pattern counts four bytes to a pixel, so it fits 32-bit frames. Pixel (16, 0) gives
        // 1 + 0, odd, hence 255; pixel (16, 16) gives 1 + 1, even, hence 0.
        if (binaryAlpha && i % 4 == 3)
            px[i] = ((i / 4 % kWidth / 16 + i / 4 / kWidth / 16) & 1) ? 255 : 0;
    }
    KwImage* image = new KwImage(type, px.data(), static_cast<int>(px.size()), 0, 0, kWidth, kHeight, 0);
    // The caller receives this reference and must release it.
    image->AddRef();
    return image;
}

// Best of kRounds, in milliseconds.
template <class F> double Best(F f)
{
    // The minimum is kept because interruptions can only lengthen a round.
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        const double t0 = Now();
        f();
        const double t = (Now() - t0) * 1000.0;
        if (t < best)
            best = t;
    }
    return best;
}

} // namespace

int main()
{
    KwImage* base = Frame(IMAGE_TYPE_BGR24, 3);
    KwImage* alpha = Frame(IMAGE_TYPE_BGRA32, 4);
    KwImage* opaque = Frame(IMAGE_TYPE_RGB24, 3);
    KwImage* mask = Frame(IMAGE_TYPE_BGRA32, 4, true);
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * 3;
    // Filling both buffers here touches their memory before the clock starts, so first-use page
    // faults stay out of the memcpy figure.
    std::vector<uint8_t> from(bytes, 1), to(bytes);

    const double copy = Best([&] {
        memcpy(to.data(), from.data(), bytes);
        // Keep the copy from being optimised away.
        from[to[bytes / 2] % bytes] ^= 1;
    });
    const double clone = Best([&] {
        KwImage* out = base->Clone();
        out->Release();
    });
    const double blend = Best([&] {
        KwImage* out = CompositeImage(0, 0, base, alpha, 0, 0);
        out->Release();
    });
    const double masked = Best([&] {
        KwImage* out = CompositeImage(0, 0, base, mask, 0, 0);
        out->Release();
    });
    const double swap = Best([&] {
        KwImage* out = CompositeImage(0, 0, base, opaque, 0, 0);
        out->Release();
    });
    const double checker = Best([&] {
        // With no base image the result size has to come from the first two arguments; the calls
        // with a base pass 0 for both.
        KwImage* out = CompositeImage(kWidth, kHeight, nullptr, alpha, 0, 0);
        out->Release();
    });

    printf("composite %dx%d, best of %d rounds; peer: memcpy of the %u result bytes\n", kWidth,
           kHeight, kRounds, static_cast<unsigned>(bytes));
    printf("memcpy                         %8.2f ms  1.00x\n", copy);
    printf("B,G,R,A over B,G,R (blend)     %8.2f ms  %5.2fx memcpy\n", blend, blend / copy);
    printf("alpha 0 or 255 over B,G,R      %8.2f ms  %5.2fx memcpy\n", masked, masked / copy);
    printf("R,G,B over B,G,R (copy)        %8.2f ms  %5.2fx memcpy\n", swap, swap / copy);
    printf("B,G,R,A over the checkerboard  %8.2f ms  %5.2fx memcpy\n", checker, checker / copy);
    printf("of each over a base: its copy  %8.2f ms  %5.2fx memcpy\n", clone, clone / copy);

    base->Release();
    alpha->Release();
    opaque->Release();
    mask->Release();
    return 0;
}
