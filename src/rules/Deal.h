#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Random.h"
#include "rules/BlockAngle.h"
#include "rules/GridCoordinate.h"

// One orientation of a shape: its cells relative to the first cell, in the shape's cell order.
struct ChildrenCoordinateByAngle {
    BlockAngle angle = BlockAngle::ANGLE_0;
    std::vector<GridCoordinate> childrenCoordinate;
    bool operator==(const ChildrenCoordinateByAngle&) const = default;
};

// How the tray is dealt: a weighted draw of the catalogue's shapes, and the stars a tray and
// its pieces carry. Every draw takes the random source it is given, in a fixed order, so that a
// seeded game deals the same.
namespace rules {

// One catalogue shape as the deal sees it: its odds, the angles it is dealt at and its cells at
// each angle (the catalogue's own lists).
struct ShapeOdds {
    int32_t availableFromSpawnCount = 0;
    int32_t limitCountOnARow = -1;
    int32_t spawnedCountOnARow = 0;
    float probability = 0;
    const std::vector<BlockAngle>* availableAngles = nullptr;
    const std::vector<ChildrenCoordinateByAngle>* childrenCoordinatesByAngleList = nullptr;

    // The cells at that angle (the first orientation when none matches; none without a list).
    const std::vector<GridCoordinate>& CellsAt(BlockAngle angle) const;
};

// The shape the next deal takes, from `shapes` (ShapeOdds or kinds of it), after `dealt` pieces
// dealt in groups of `groupSize`. Every shape that is available by now and under its limit in
// this group weighs the same; the counts of a group start again at its first piece. Less or
// equal: a draw of exactly 0 takes the first shape, and so does one where none qualifies. The
// caller counts the piece in once it is dealt (CountDealt).
template <class Shapes>
std::size_t DrawShape(Shapes& shapes, int32_t dealt, int32_t groupSize,
                      engine::RandomGenerator& random) {
    const bool newGroup = dealt % (groupSize > 0 ? groupSize : 1) == 0;
    float total = 0;
    for (ShapeOdds& shape : shapes) {
        if (newGroup) shape.spawnedCountOnARow = 0;
        const bool underLimit =
            shape.limitCountOnARow < 0 || shape.spawnedCountOnARow < shape.limitCountOnARow;
        shape.probability = dealt >= shape.availableFromSpawnCount && underLimit ? 1.f : 0.f;
        total += shape.probability;
    }
    float r = total * random.Value();
    std::size_t index = 0;
    for (const ShapeOdds& shape : shapes) {
        if (r <= shape.probability) return index;
        r -= shape.probability;
        ++index;
    }
    return 0;
}

inline void CountDealt(ShapeOdds& shape, int32_t& dealt) {
    ++shape.spawnedCountOnARow;
    ++dealt;
}

// One of a shape's allowed angles, drawn evenly; the first orientation when it has none.
BlockAngle DrawAngle(const std::vector<BlockAngle>* angles, engine::RandomGenerator& random);

// A tray carries no star half the time, one a third of the time, two otherwise.
int32_t DrawTrayStars(engine::RandomGenerator& random);
// The stars of the next slot, from what is left of the tray's: the budget then falls by the
// number drawn, even when the piece has fewer cells to carry them.
int32_t DrawSlotStars(int32_t budget, engine::RandomGenerator& random);
// Which of the piece's cells carry its `count` stars: the cells shuffled, the first kept.
std::vector<GridCoordinate> DrawStarCells(std::vector<GridCoordinate> cells, int32_t count,
                                          engine::RandomGenerator& random);

// One piece of a deal: which shape, at which angle, and which of its cells carry stars.
struct DealtPiece {
    std::size_t shape = 0;
    BlockAngle angle = BlockAngle::ANGLE_0;
    std::vector<GridCoordinate> stars;
};

// The next piece, with up to `starCount` stars: its shape, its angle, its star cells, in that
// order of draws; counted in as dealt. `shapes` must not be empty.
template <class Shapes>
DealtPiece DealPiece(Shapes& shapes, int32_t& dealt, int32_t groupSize, int32_t starCount,
                     engine::RandomGenerator& random) {
    DealtPiece piece;
    piece.shape = DrawShape(shapes, dealt, groupSize, random);
    ShapeOdds& shape = shapes[piece.shape];
    piece.angle = DrawAngle(shape.availableAngles, random);
    piece.stars = DrawStarCells(shape.CellsAt(piece.angle), starCount, random);
    CountDealt(shape, dealt);
    return piece;
}

// A fresh tray: its star budget, then slot by slot the stars the slot carries and its piece.
template <class Shapes>
std::array<DealtPiece, 3> DealTray(Shapes& shapes, int32_t& dealt, int32_t groupSize,
                                   engine::RandomGenerator& random) {
    std::array<DealtPiece, 3> tray;
    int32_t budget = DrawTrayStars(random);
    for (DealtPiece& piece : tray) {
        const int32_t stars = DrawSlotStars(budget, random);
        piece = DealPiece(shapes, dealt, groupSize, stars, random);
        budget -= stars;
    }
    return tray;
}

// The reward of a continue: three pieces of the first shape (the catalogue's one-cell piece),
// each with a star on its cell, counted in as dealt.
template <class Shapes>
std::array<DealtPiece, 3> DealContinue(Shapes& shapes, int32_t& dealt) {
    std::array<DealtPiece, 3> tray;
    for (DealtPiece& piece : tray) {
        piece.stars = {GridCoordinate(0, 0)};
        CountDealt(shapes.front(), dealt);
    }
    return tray;
}

// In-place forward shuffle: for each place but the last, swap in an entry drawn from that place
// onwards.
template <class T>
void Shuffle(std::vector<T>& list, engine::RandomGenerator& random) {
    const int32_t count = static_cast<int32_t>(list.size());
    for (int32_t i = 0; i + 1 < count; ++i) {
        const int32_t j = random.Range(i, count);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

}  // namespace rules
