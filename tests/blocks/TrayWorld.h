#pragma once

#include <gtest/gtest.h>

#include <string>

#include "blocks/BlockSpawner.h"
#include "blocks/BlockTestSupport.h"
#include "engine/Pool.h"
#include "foundation/Logger.h"
#include "foundation/PrefsUtils.h"
#include "foundation/SceneNames.h"
#include "support/TestWorld.h"

// A store of its own for each test, counting the checkpoints asked of it.
struct CountingStore : engine::MemoryStore {
    int flushes = 0;
    void Flush() override { ++flushes; }
};

// A configured spawner over a small catalogue, wired as the scene wires the real one, with a
// rotate indicator template, its own store and the log captured.
struct TrayWorld {
    static inline const std::string kRotateIndicator{Templates::ROTATE_INDICATOR};

    static BlockConfigures Catalogue() {
        return MakeCatalogue(
            3, {{"One", {{0, 0}}},
                {"Line2", {{0, 0}, {1, 0}}, 0, -1, {BlockAngle::ANGLE_0, BlockAngle::ANGLE_90}},
                {"Corner3", {{0, 0}, {0, 1}, {1, 0}}}});
    }

    explicit TrayWorld(CountingStore& s) : store(s), catalogue(Catalogue()) {
        PrefsUtils::SetStore(&store);
        Logger::SetCapture(true);
        Logger::TakeCapturedLines();
        pool = &world.Root().AddChild("Pool").AddComponent<engine::Pool>();
        for (const BlockData& d : catalogue.blocks) {
            const Cells cells = d.childrenCoordinateByAngleList.front().childrenCoordinate;
            const std::string name = d.shapeTemplate;
            pool->Register(name, [name, cells](engine::Node& parent) -> engine::Node& {
                return MakePiece(parent, name, cells).GetNode();
            });
        }
        pool->Register(kRotateIndicator, [](engine::Node& parent) -> engine::Node& {
            return parent.AddChild(kRotateIndicator);
        });
        engine::Node& group = world.Root().AddChild("BlockGroup");
        group.localPosition = {0, -7.5f, 0};
        container = &group.AddChild("Blocks");
        spawner = &group.AddComponent<BlockSpawner>();
        for (int i = 0; i < 3; ++i) {
            engine::Node& anchor = container->AddChild("Slot");
            anchor.localPosition = {3.6f * static_cast<float>(i - 1), 0, 0};
            spawner->m_SpawningPositions[static_cast<size_t>(i)] = &anchor;
        }
        spawner->m_BlockContainer = container;
        spawner->m_Configures = &catalogue;
        spawner->m_RotateIndicatorTemplate = kRotateIndicator;
        types.m_Configures = {{GridElementType::Gray, &grayIcon, &grayIcon, &grayIcon, &grayIcon},
                              looks.wood};
        spawner->m_GridElementTypeConfigures = &types;
        spawner->Configure(nullptr);
        world.Frame();
    }
    ~TrayWorld() {
        Logger::SetCapture(false);
        PrefsUtils::SetStore(nullptr);
    }

    // As start-up leaves it: no pieces, nothing dealt yet. The store is kept.
    void Reconfigure() {
        spawner->Configure(nullptr);
        world.Frame();
    }
    Block* At(int slot) const { return spawner->GetBlock(slot); }
    // Empties a slot the way a placement does, giving the piece back.
    void Take(int slot) {
        Block* b = At(slot);
        spawner->RemoveBlock(slot);
        if (b) {
            b->Reset();
            pool->Despawn(b->NodePtr());
        }
    }
    std::string Saved() const { return PrefsUtils::GetString("prefs_block_saved_data"); }
    bool Logged() { return !Logger::TakeCapturedLines().empty(); }

    CountingStore& store;
    BlockConfigures catalogue;  // outlives the rules that point into it
    WoodLooks looks;
    engine::Sprite grayIcon{"grayIcon", "", {}};
    GridElementTypeConfigures types;
    TestWorld world;
    engine::Pool* pool = nullptr;
    engine::Node* container = nullptr;
    BlockSpawner* spawner = nullptr;
};
