// A frame's drawing: its operations kept until it ends, then drawn where the frame differs from
// the one before (all of it, unless the renderer draws in part), and presented.
#include <SDL.h>

#include <utility>
#include <vector>

#include "engine/SdlRenderer.h"
#include "engine/TurnedCopy.h"

namespace engine {

// The operation is bounded here, once, because Replay tests those bounds against every clip area.
void SdlRenderer::Emit(DrawOp op) {
    op.Bound(m_outputSize);
    m_ops.push_back(op);
}

// Closes the frame. A clear still pending joins the operations first, so a frame in which nothing
// was drawn is cleared too. An invalid previous frame cannot be built upon, so everything is then
// redrawn.
void SdlRenderer::End() {
    FlushClear();
    const PixelRect all{0, 0, m_outputSize.x, m_outputSize.y};
    if (m_partial && !m_invalid) {
        m_drawn = ChangedAreas(m_lastOps, m_ops, m_outputSize);
    } else {
        m_drawn.assign(1, all);
    }
    const bool whole = m_drawn.size() == 1 && m_drawn[0] == all;
    SDL_Surface* target = Target();
    if (whole) {
        Replay(nullptr, target);
    } else {
        for (const PixelRect& area : m_drawn)
            Replay(&area, target);
    }
    if (m_window) {
        Present(whole);
    } else {
        SDL_RenderFlush(m_renderer);
    }
    // This frame's operations become the ones the next End compares with; the swap also lets the
    // older list's storage be reused.
    std::swap(m_lastOps, m_ops);
    m_ops.clear();
    // Only now, after Replay has used the raw handles in the operations, can textures retired
    // during the frame be destroyed.
    for (const Retired& r : m_retired) {
        SDL_DestroyTexture(r.texture);
        SDL_FreeSurface(r.pixels);
    }
    m_retired.clear();
    m_invalid = false;
}

// A texture last used in this frame may still be named by a kept operation, so it waits for End;
// an older one is freed at once. Null pixels are fine, as SDL_FreeSurface ignores them.
void SdlRenderer::Retire(SDL_Texture* texture, uint64_t lastFrame, SDL_Surface* pixels) {
    if (lastFrame == m_frame) {
        m_retired.push_back({texture, pixels});
    } else {
        SDL_DestroyTexture(texture);
        SDL_FreeSurface(pixels);
    }
}

// The surface that turned copies are written to directly. Null without software rendering, which
// makes Replay leave them to SDL.
SDL_Surface* SdlRenderer::Target() const {
    if (!m_software) return nullptr;
    return m_surface ? m_surface : SDL_GetWindowSurface(m_window);
}

void SdlRenderer::Present(bool whole) {
    // A drawing buffer that is kept between frames (a web page's, asked for so) holds the rest
    // of the frame: the renderer's own present shows the areas drawn.
    if (whole || !m_software) {
        SDL_RenderPresent(m_renderer);
        return;
    }
    // SDL queues its drawing; it must reach the window's surface before the changed rectangles are
    // shown from it.
    SDL_RenderFlush(m_renderer);
    if (m_drawn.empty()) return;  // nothing changed
    std::vector<SDL_Rect> rects;
    for (const PixelRect& area : m_drawn)
        rects.push_back({area.x, area.y, area.w, area.h});
    SDL_UpdateWindowSurfaceRects(m_window, rects.data(), static_cast<int>(rects.size()));
}

// Draws the frame's operations, those that reach the clip and clipped to it when there is one.
void SdlRenderer::Replay(const PixelRect* clip, SDL_Surface* target) {
    if (clip) {
        const SDL_Rect rect{clip->x, clip->y, clip->w, clip->h};
        SDL_RenderSetClipRect(m_renderer, &rect);
    }
    const PixelRect all{0, 0, m_outputSize.x, m_outputSize.y};
    for (const DrawOp& op : m_ops) {
        if (clip && !clip->Intersects(op.bounds)) continue;
        const SDL_Rect src{op.src.x, op.src.y, op.src.w, op.src.h};
        const SDL_FRect dst{op.dst.x, op.dst.y, op.dst.w, op.dst.h};
        // Colour, alpha and blend mode stay on a texture after a draw, and several operations can
        // share one texture, so they are set again for each operation.
        if (op.handle) {
            SDL_SetTextureColorMod(op.handle, op.r, op.g, op.b);
            SDL_SetTextureAlphaMod(op.handle, op.a);
            SDL_SetTextureBlendMode(op.handle, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        } else {
            SDL_SetRenderDrawColor(m_renderer, op.r, op.g, op.b, op.a);
        }
        switch (op.kind) {
            case DrawOp::Kind::Clear:
                if (!clip) {
                    SDL_RenderClear(m_renderer);  // which would ignore the clip
                } else {
                    // Blending is off so that the clear colour replaces the old pixels even where
                    // it is translucent, and back on for the fills that follow.
                    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(m_renderer, nullptr);
                    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
                }
                break;
            case DrawOp::Kind::Fill:
                SDL_RenderFillRectF(m_renderer, &dst);
                break;
            case DrawOp::Kind::Quad: {
                SDL_Vertex vertices[4];
                for (int i = 0; i < 4; ++i) {
                    vertices[i].position = {op.corners[i].x, op.corners[i].y};
                    vertices[i].color = {op.r, op.g, op.b, op.a};
                    vertices[i].tex_coord = {0, 0};
                }
                // Two triangles that share the diagonal from corner 0 to corner 2.
                static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
                SDL_RenderGeometry(m_renderer, nullptr, vertices, 4, kIndices, 6);
                break;
            }
            case DrawOp::Kind::Copy: {
                const SDL_Rect whole{static_cast<int>(op.dst.x), static_cast<int>(op.dst.y),
                                     static_cast<int>(op.dst.w), static_cast<int>(op.dst.h)};
                SDL_RenderCopy(m_renderer, op.handle, &src, &whole);
                break;
            }
            case DrawOp::Kind::CopyScaled:
                SDL_RenderCopyF(m_renderer, op.handle, &src, &dst);
                break;
            case DrawOp::Kind::CopyTurned: {
                // DrawTurned writes to the surface behind SDL's back, so the queued draws are
                // flushed first to keep the order. When it returns false, SDL's own rotated copy
                // below does the work.
                if (op.pixels && target) {
                    SDL_RenderFlush(m_renderer);  // what lies under it first
                    const TurnedCopy copy{op.pixels, op.src, op.dst, op.angle, op.pivot,
                                          op.r,      op.g,   op.b,   op.a};
                    if (DrawTurned(target, clip ? *clip : all, copy)) break;
                }
                const SDL_FPoint pivot{op.pivot.x, op.pivot.y};
                SDL_RenderCopyExF(m_renderer, op.handle, &src, &dst, op.angle, &pivot,
                                  SDL_FLIP_NONE);
                break;
            }
        }
    }
    // The clip would otherwise stay set on the renderer and cut off later drawing.
    if (clip) SDL_RenderSetClipRect(m_renderer, nullptr);
}

}  // namespace engine
