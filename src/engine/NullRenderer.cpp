#include "engine/NullRenderer.h"

namespace engine {

void NullRenderer::Begin(Color /*clear*/) {
    m_drawCalls = 0;
}

Vec2 NullRenderer::MeasureText(std::string_view text, float pixelSize, bool /*bold*/) {
    // Count code points, not bytes, so accented text is not measured as wider.
    int characters = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
    }
    return {0.55f * pixelSize * static_cast<float>(characters), 1.17f * pixelSize};
}

}  // namespace engine
