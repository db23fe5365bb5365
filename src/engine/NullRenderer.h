#pragma once

#include "engine/Renderer.h"

namespace engine {

// Draws nothing: headless runs without shots, and benchmarks of everything above the renderer.
class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 0, int height = 0) : m_size{width, height} {}

    Vec2Int OutputSize() const override { return m_size; }
    void Begin(Color clear) override;
    void Draw(const SpriteDraw&) override { ++m_drawCalls; }
    void DrawText(const TextDraw&) override { ++m_drawCalls; }
    // 0.55 x size per character and DejaVu's line height, close enough for layout to behave.
    Vec2 MeasureText(std::string_view text, float pixelSize, bool bold) override;
    void End() override {}
    void Resize(int width, int height) override { m_size = {width, height}; }

    int DrawCallsThisFrame() const { return m_drawCalls; }  // sprites and texts since Begin

private:
    Vec2Int m_size;
    int m_drawCalls = 0;
};

}  // namespace engine
