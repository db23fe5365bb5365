#include "engine/TurnedCopy.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) && !defined(TENFOLD_PORTABLE_PIXELS)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Every channel times f/255, rounded, two at a time.
inline uint32_t Scale(uint32_t x, uint32_t f) {
    uint32_t rb = (x & 0x00ff00ff) * f + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00ff00ff)) >> 8) & 0x00ff00ff;
    uint32_t ag = ((x >> 8) & 0x00ff00ff) * f + 0x00800080;
    ag = (ag + ((ag >> 8) & 0x00ff00ff)) & 0xff00ff00;
    return rb | ag;
}

inline uint32_t Div255(uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// One pixel of the copy: the four texels around its sample mixed by the sample's place between
// them (each weight in 256ths), down the columns and then across, rounded down; then tinted by
// a factor for each channel and blended over `out`. Premultiplied colours stay premultiplied
// through both, as the factors are no more than the alpha's. The same arithmetic two ways.
#if defined(__SSE2__) && !defined(TENFOLD_PORTABLE_PIXELS)
class PixelMixer {
public:
    explicit PixelMixer(const uint32_t factor[4])
        : m_factor(_mm_setr_epi16(static_cast<short>(factor[0]), static_cast<short>(factor[1]),
                                  static_cast<short>(factor[2]), static_cast<short>(factor[3]), 0,
                                  0, 0, 0)),
          m_tinted((factor[0] & factor[1] & factor[2] & factor[3]) != 255) {}

    void Over(uint32_t& out, const uint32_t top[2], const uint32_t bottom[2], uint32_t fx,
              uint32_t fy) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i t =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
        const __m128i b =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
        const __m128i down = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(t, _mm_set1_epi16(static_cast<short>(256 - fy))),
                          _mm_mullo_epi16(b, _mm_set1_epi16(static_cast<short>(fy)))),
            8);
        const auto left = static_cast<short>(256 - fx), right = static_cast<short>(fx);
        __m128i s = _mm_mullo_epi16(
            down, _mm_setr_epi16(left, left, left, left, right, right, right, right));
        s = _mm_srli_epi16(_mm_add_epi16(s, _mm_srli_si128(s, 8)), 8);
        if (m_tinted) s = Div255(_mm_mullo_epi16(s, m_factor));
        const int alpha = _mm_extract_epi16(s, 3);
        if (alpha == 0) return;
        if (alpha != 255) {
            const __m128i d = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(out)), zero);
            const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - alpha));
            s = _mm_add_epi16(s, Div255(_mm_mullo_epi16(d, keep)));
        }
        out = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(s, s)));
    }

private:
    static __m128i Div255(__m128i v) {
        v = _mm_add_epi16(v, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
    }
    __m128i m_factor;
    bool m_tinted;
};
#else
class PixelMixer {
public:
    explicit PixelMixer(const uint32_t factor[4])
        : m_factor{factor[0], factor[1], factor[2], factor[3]},
          m_tinted((factor[0] & factor[1] & factor[2] & factor[3]) != 255) {}

    void Over(uint32_t& out, const uint32_t top[2], const uint32_t bottom[2], uint32_t fx,
              uint32_t fy) const {
        uint32_t s = Lerp(Lerp(top[0], bottom[0], fy), Lerp(top[1], bottom[1], fy), fx);
        if (m_tinted) {
            uint32_t tinted = 0;
            for (int k = 0; k < 4; ++k)
                tinted |= Div255(((s >> (8 * k)) & 255) * m_factor[k]) << (8 * k);
            s = tinted;
        }
        const uint32_t alpha = s >> 24;
        if (alpha == 0) return;
        out = alpha == 255 ? s : s + Scale(out, 255 - alpha);
    }

private:
    // Between two pixels, w/256 of the way to b, two channels at a time.
    static uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
        const uint32_t rb =
            (((a & 0x00ff00ff) * (256 - w) + (b & 0x00ff00ff) * w) >> 8) & 0x00ff00ff;
        const uint32_t ag =
            (((a >> 8) & 0x00ff00ff) * (256 - w) + ((b >> 8) & 0x00ff00ff) * w) & 0xff00ff00;
        return rb | ag;
    }
    uint32_t m_factor[4];
    bool m_tinted;
};
#endif

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [from, to) to the x at which start + x * step lies strictly between lo and hi.
void Narrow(int64_t start, int64_t step, int64_t lo, int64_t hi, int& from, int& to) {
    if (step < 0) return Narrow(-start, -step, -hi, -lo, from, to);
    if (step == 0) {
        if (!(lo < start && start < hi)) to = from;
        return;
    }
    constexpr int64_t kFar = int64_t{1} << 40;
    from = static_cast<int>(std::clamp(FloorDiv(lo - start, step) + 1, int64_t{from}, kFar));
    to = static_cast<int>(std::clamp(-FloorDiv(start - hi, step), -kFar, int64_t{to}));
}

}  // namespace

SDL_Surface* Premultiplied(SDL_Surface* raster, Uint32 format) {
    if (!raster) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(raster, format, 0);
    if (!out) return nullptr;
    if (out->format->BytesPerPixel != 4 || out->format->Amask != 0xff000000u || SDL_MUSTLOCK(out)) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) {
            const uint32_t a = row[x] >> 24;
            if (a != 255) row[x] = (Scale(row[x], a) & 0x00ffffff) | (a << 24);
        }
    }
    return out;
}

bool DrawTurned(SDL_Surface* onto, const PixelRect& clip, const TurnedCopy& c) {
    const SDL_Surface* from = c.from;
    if (!from || !onto || SDL_MUSTLOCK(onto) || onto->format->BytesPerPixel != 4 ||
        from->format->BytesPerPixel != 4 || from->format->Amask != 0xff000000u ||
        onto->format->Rmask != from->format->Rmask || onto->format->Gmask != from->format->Gmask ||
        onto->format->Bmask != from->format->Bmask)
        return false;
    const PixelRect src = c.src.Intersection({0, 0, from->w, from->h});
    if (src.Empty() || !(c.dst.w > 0 && c.dst.h > 0) || c.a == 0) return true;

    // Screen to texels, less half a texel (texel centres): turned back about the pivot, then
    // scaled into the source. Worked out for each row from the same constants and stepped
    // exactly along it, so that a pixel's value does not depend on where the clip begins.
    const float radians = c.angle * kDegToRad;
    const float cs = std::cos(radians), sn = std::sin(radians);
    const float px = c.dst.x + c.pivot.x, py = c.dst.y + c.pivot.y;
    const float sx = static_cast<float>(src.w) / c.dst.w, sy = static_cast<float>(src.h) / c.dst.h;
    const float dux = sx * cs, duy = sx * sn, dvx = -sy * sn, dvy = sy * cs;
    const float cu = sx * (px - px * cs - py * sn - c.dst.x) - 0.5f;
    const float cv = sy * (py + px * sn - py * cs - c.dst.y) - 0.5f;

    DrawOp box;
    box.kind = DrawOp::Kind::CopyTurned;
    box.dst = c.dst;
    box.angle = c.angle;
    box.pivot = c.pivot;
    box.Bound({onto->w, onto->h});
    const PixelRect area = box.bounds.Intersection(clip);
    if (area.Empty()) return true;

    // The tint on premultiplied colours: each channel by its tint and by the alpha.
    uint32_t factor[4] = {255, 255, 255, c.a};
    const int redByte = onto->format->Rshift / 8, greenByte = onto->format->Gshift / 8,
              blueByte = onto->format->Bshift / 8;
    factor[redByte] = Div255(uint32_t{c.r} * c.a);
    factor[greenByte] = Div255(uint32_t{c.g} * c.a);
    factor[blueByte] = Div255(uint32_t{c.b} * c.a);

    const PixelMixer mixer(factor);
    const auto* texels = static_cast<const Uint8*>(from->pixels);
    auto texel = [&](int x, int y) -> uint32_t {
        if (x < 0 || y < 0 || x >= src.w || y >= src.h) return 0;
        return reinterpret_cast<const uint32_t*>(texels + (src.y + y) * from->pitch)[src.x + x];
    };

    // Texel positions in 1/65536ths, from the row's own start at x = 0.
    constexpr float kOne = 65536;
    // Far past any texel, a position would not fit the fixed point: nothing there is drawn.
    constexpr float kFar = 1e12f;
    auto fits = [](float v) { return std::fabs(v) < kFar; };
    if (!fits(dux * kOne) || !fits(dvx * kOne) || !fits(duy) || !fits(dvy)) return true;
    const auto du = static_cast<int64_t>(std::llround(dux * kOne));
    const auto dv = static_cast<int64_t>(std::llround(dvx * kOne));
    const int64_t width = int64_t{src.w} << 16, height = int64_t{src.h} << 16;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const float qy = static_cast<float>(y) + 0.5f;
        const float rowU = (cu + qy * duy + 0.5f * dux) * kOne;
        const float rowV = (cv + qy * dvy + 0.5f * dvx) * kOne;
        if (!fits(rowU) || !fits(rowV)) continue;
        const auto u0 = static_cast<int64_t>(std::llround(rowU));
        const auto v0 = static_cast<int64_t>(std::llround(rowV));
        // Where any texel has weight, and within that where all four lie inside.
        int first = area.x, end = area.x + area.w;
        Narrow(u0, du, -65536, width, first, end);
        Narrow(v0, dv, -65536, height, first, end);
        if (first >= end) continue;
        int inFirst = first, inEnd = end;
        Narrow(u0, du, -1, width - 65536, inFirst, inEnd);
        Narrow(v0, dv, -1, height - 65536, inFirst, inEnd);
        auto* out =
            reinterpret_cast<uint32_t*>(static_cast<Uint8*>(onto->pixels) + y * onto->pitch);
        int64_t u = u0 + first * du, v = v0 + first * dv;
        for (int x = first; x < end; ++x, u += du, v += dv) {
            const int tx = static_cast<int>(u >> 16), ty = static_cast<int>(v >> 16);
            const auto fx = static_cast<uint32_t>((u >> 8) & 255);
            const auto fy = static_cast<uint32_t>((v >> 8) & 255);
            if (x >= inFirst && x < inEnd) {
                const auto* top =
                    reinterpret_cast<const uint32_t*>(texels + (src.y + ty) * from->pitch) + src.x +
                    tx;
                const auto* bottom = reinterpret_cast<const uint32_t*>(
                    reinterpret_cast<const Uint8*>(top) + from->pitch);
                mixer.Over(out[x], top, bottom, fx, fy);
            } else {
                // Texels beyond the source are clear: the edges come out smooth.
                const uint32_t top[2] = {texel(tx, ty), texel(tx + 1, ty)};
                const uint32_t bottom[2] = {texel(tx, ty + 1), texel(tx + 1, ty + 1)};
                mixer.Over(out[x], top, bottom, fx, fy);
            }
        }
    }
    return true;
}

}  // namespace engine
