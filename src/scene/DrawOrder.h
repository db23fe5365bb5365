#pragma once

// Sorting orders of the scene, back to front, so that a new layer finds its place in one list.
namespace DrawOrder {
// The world: sprites, world text and world-space canvases share one order.
inline constexpr int BACKGROUND = -100;
inline constexpr int TRAY = -10;
inline constexpr int FRAME = 0;
inline constexpr int SLOT = 1;
inline constexpr int CELL = 2;
inline constexpr int GRAY = 3;
// The booster row under the board: glow, face, icon, grey overlay, badge, its text.
inline constexpr int BOOSTER = 8;
// Pieces in the tray draw at Block::CONFIGURED_ORDER (15), their turn markers over them.
inline constexpr int ROTATE_INDICATOR = 16;
inline constexpr int HEADER = 20;
// The tutorial's dark layer and hand: over the tray and the header, under a held piece.
inline constexpr int TUTORIAL = 30;
// Pieces dropped and held draw at Block::RELEASED_ORDER (35) and HELD_ORDER (36), under the
// splinters and the block a cleared cell throws off.
inline constexpr int SPLINTER = 37;
inline constexpr int FLYING_BLOCK = 38;
// Stars and booster icons on their way over everything in play, and the chest's bubble.
inline constexpr int BOOSTER_FLIGHT = 39;
inline constexpr int FEEDBACK = 40;
inline constexpr int FEEDBACK_TEXT_SHADOW = FEEDBACK + 1;
inline constexpr int FEEDBACK_TEXT = FEEDBACK + 2;
// The booster offer over play and the header, under the end screens that a switch's dead end may
// bring up while it shows.
inline constexpr int REWARDED_OFFER = 50;
inline constexpr int GAME_OVER = 60;
// The continue offer shows only instead of the game-over screen, never with it.
inline constexpr int CONTINUE = GAME_OVER;
// The celebration's effects over its own canvas.
inline constexpr int HIGHSCORE = 70;
inline constexpr int FIREWORK = 71;
inline constexpr int PAPER = 72;

// Screen canvases, drawn over the whole world.
inline constexpr int LOADING = 50;
inline constexpr int PAUSE_POPUP = 60;
// The back key's quit panel comes over any screen, and the rating it offers over the panel.
inline constexpr int QUIT_PANEL = 80;
inline constexpr int RATING_POPUP = 90;
inline constexpr int TRANSITION = 100;
// A full-screen ad covers everything, the game paused under it.
inline constexpr int AD = 110;
}  // namespace DrawOrder
