/*
 * Pure frame geometry with no Qt: keeping a frame on a screen, choosing the screen a frame belongs
 * to, and the first-start layout. VisualiserFirstFrame builds on the tool bar and sound window
 * frames. It asks LargestFreeBox for the biggest empty rectangle around them and falls back to
 * LeastCoveringPlace when that rectangle is too small. Both searches try only coordinates drawn
 * from the screen's and the taken boxes' edges, which keeps the candidate count small. right() and
 * bottom() are one past the last pixel, so boxes that only touch share nothing.
 */
#include "common/window_places.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace spirelo {

namespace {

// Clamps the start into [from, from + length - size]. For example, pos 1900, size 300 and a screen
// 0..1920 give 1620. A frame at least as large as the screen goes to the screen's start.
int Fit(int pos, int size, int from, int length) {
    if (size >= length) return from;
    return std::clamp(pos, from, from + length - size);
}

// The box's edges along one axis that fall inside [from, to], with the ends themselves.
std::vector<int> Edges(std::span<const Box> taken, int from, int to, bool across) {
    // The ends are always candidates. Edges on or outside them are dropped, so candidates stay
    // inside the range, and duplicates are removed after sorting.
    std::vector<int> e{from, to};
    for (const Box& b : taken) {
        for (int v : {across ? b.x : b.y, across ? b.right() : b.bottom()})
            if (v > from && v < to) e.push_back(v);
    }
    std::sort(e.begin(), e.end());
    e.erase(std::unique(e.begin(), e.end()), e.end());
    return e;
}

long long CoveredBy(const Box& b, std::span<const Box> taken) {
    long long n = 0;
    // Pixels where taken boxes overlap each other count once per box. LargestFreeBox tests only
    // for zero, and LeastCoveringPlace uses the sum to rank places.
    for (const Box& t : taken) n += OverlapArea(b, t);
    return n;
}

}  // namespace

long long OverlapArea(const Box& a, const Box& b) {
    // For example, {0,0,10,10} and {5,5,10,10} give w 5 and h 5, so 25. Boxes that only touch give
    // w 0, so 0.
    const long long w = std::min(a.right(), b.right()) - std::max(a.x, b.x);
    const long long h = std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

size_t ScreenIndexOf(const Box& frame, std::span<const Box> screens) {
    // Integer halving. A centre on an edge two screens share belongs to the screen to its right or
    // below, since right() and bottom() are excluded.
    const int cx = frame.x + frame.width / 2, cy = frame.y + frame.height / 2;
    for (size_t k = 0; k < screens.size(); ++k) {
        const Box& s = screens[k];
        if (cx >= s.x && cx < s.right() && cy >= s.y && cy < s.bottom()) return k;
    }
    // Strict > keeps the earliest index on ties. When nothing overlaps, best stays 0, the primary.
    size_t best = 0;
    long long most = 0;
    for (size_t k = 0; k < screens.size(); ++k)
        if (const long long shared = OverlapArea(frame, screens[k]); shared > most) {
            best = k;
            most = shared;
        }
    return best;
}

Box KeepInside(Box frame, const Box& screen, bool shrink) {
    if (shrink) {
        // The size is cut first, so Fit then sees a frame that fits.
        frame.width = std::min(frame.width, screen.width);
        frame.height = std::min(frame.height, screen.height);
    }
    frame.x = Fit(frame.x, frame.width, screen.x, screen.width);
    frame.y = Fit(frame.y, frame.height, screen.y, screen.height);
    return frame;
}

Box ToolBarFrame(const Box& screen, const FrameMargins& m) {
    // The full width includes the frame. The height is the client height plus the vertical
    // margins.
    return {screen.x, screen.y, screen.width, kToolBarClientHeight + m.down()};
}

Box SoundFirstFrame(const Box& screen, const FrameMargins& m) {
    // Below the band even where the window manager's frame makes the tool bar shorter than it.
    const int band = std::max(kToolBarBand, ToolBarFrame(screen, m).height);
    // KeepInside pulls the window up or left on a small screen but does not shrink it.
    return KeepInside({screen.x, screen.y + band, kSoundClientWidth + m.across(), kSoundClientHeight + m.down()},
                      screen);
}

Box VisualiserFirstFrame(const Box& screen, const FrameMargins& m) {
    Box band = ToolBarFrame(screen, m);
    // At least the fixed band tall, so the free box found below never reaches into the band.
    band.height = std::max(kToolBarBand, band.height);
    const Box taken[] = {band, SoundFirstFrame(screen, m)};
    // The minimum is capped at the screen size, so the fallback place always fits.
    const int minWidth = std::min(kVisualiserMinClientWidth + m.across(), screen.width);
    const int minHeight = std::min(kVisualiserMinClientHeight + m.down(), screen.height);
    if (auto free = LargestFreeBox(screen, taken); free && free->width >= minWidth && free->height >= minHeight)
        return *free;
    return LeastCoveringPlace(minWidth, minHeight, screen, taken);
}

Box SavedFrame(int left, int top, int clientWidth, int clientHeight, const Box& screen,
               const FrameMargins& m, bool resizable) {
    // A negative saved client size counts as 0.
    return KeepInside({left, top, std::max(clientWidth, 0) + m.across(), std::max(clientHeight, 0) + m.down()},
                      screen, resizable);
}

std::optional<Box> LargestFreeBox(const Box& screen, std::span<const Box> taken) {
    const std::vector<int> xs = Edges(taken, screen.x, screen.right(), true);
    const std::vector<int> ys = Edges(taken, screen.y, screen.bottom(), false);
    std::optional<Box> best;
    long long bestArea = 0;
    // Loops over every pair of y edges and x edges. With two taken boxes there are at most six
    // edges per axis.
    for (size_t y1 = 0; y1 < ys.size(); ++y1)
        for (size_t x1 = 0; x1 < xs.size(); ++x1)
            for (size_t y2 = y1 + 1; y2 < ys.size(); ++y2)
                for (size_t x2 = x1 + 1; x2 < xs.size(); ++x2) {
                    const Box b{xs[x1], ys[y1], xs[x2] - xs[x1], ys[y2] - ys[y1]};
                    const long long area = 1LL * b.width * b.height;
                    // Smaller or equal areas are skipped before the costlier coverage test.
                    // Because of that, the first box of an area, in y1 then x1 order, is kept.
                    if (area <= bestArea) continue;
                    if (CoveredBy(b, taken) == 0) {
                        best = b;
                        bestArea = area;
                    }
                }
    return best;
}

Box LeastCoveringPlace(int width, int height, const Box& screen, std::span<const Box> taken) {
    // Candidates sit flush with the screen's edges, just right of or below each taken box, or just
    // left of or above it. KeepInside pulls any that fall off the screen back on.
    std::vector<int> xs{screen.x, screen.right() - width};
    std::vector<int> ys{screen.y, screen.bottom() - height};
    for (const Box& t : taken) {
        xs.insert(xs.end(), {t.right(), t.x - width});
        ys.insert(ys.end(), {t.bottom(), t.y - height});
    }
    Box best = KeepInside({screen.x, screen.y, width, height}, screen);
    // The tuple compares lexicographically: coverage first, then y, then x.
    auto key = [&](const Box& b) { return std::tuple(CoveredBy(b, taken), b.y, b.x); };
    auto bestKey = key(best);
    for (int y : ys)
        for (int x : xs) {
            const Box b = KeepInside({x, y, width, height}, screen);
            if (auto k = key(b); k < bestKey) {
                best = b;
                bestKey = k;
            }
        }
    return best;
}

}  // namespace spirelo
