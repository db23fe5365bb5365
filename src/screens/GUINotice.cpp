/*
 * Fades a line of text in, holds it and fades it out, 4.6 s in all, as one sequence. Configure
 * hides the group and has to run before the first Show.
 */
#include "screens/GUINotice.h"

#include "engine/CanvasGroup.h"
#include "engine/Completion.h"
#include "engine/Text.h"
#include "engine/Tweening.h"

void GUINotice::Configure() {
    m_Showing.Stop();
    m_Group->alpha = 0;
    m_Group->blocksRaycasts = false;
}

void GUINotice::Show(const std::string& text) {
    m_Text->text = text;
    // An earlier notice still waiting would otherwise fade the new line out too soon.
    m_Showing.Stop();
    m_Showing = StartSequence(DoShow());
}

engine::Sequence GUINotice::DoShow() {
    co_await engine::WhenDone(
        [&](auto done) { engine::TweenAlpha(*m_Group, 1, FADE_DURATION).OnComplete(done); });
    co_await engine::Seconds(SHOW_SECONDS);
    co_await engine::WhenDone(
        [&](auto done) { engine::TweenAlpha(*m_Group, 0, FADE_DURATION).OnComplete(done); });
}

bool GUINotice::IsVisible() const {
    return m_Group && m_Group->alpha > 0;
}

std::string GUINotice::text() const {
    return m_Text ? m_Text->text : std::string();
}
