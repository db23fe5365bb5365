#include "engine/FramePacer.h"

#include <gtest/gtest.h>

namespace {

// Drives a pacer with a renderer whose present takes `presentCost` seconds, frames drawn back to
// back, and answers the frames per second it settles at.
double SettledRate(engine::FramePacer& pacer, bool claimsVsync, double presentCost, int frames) {
    double now = 0, first = 0;
    for (int i = 0; i < frames; ++i) {
        if (i == frames / 2) first = now;
        now += presentCost;
        now += pacer.AfterPresent(now, claimsVsync, true);
    }
    return (frames - frames / 2) / (now - first);
}

TEST(FramePacer, ARendererThatClaimsVsyncButPresentsAtOnceIsStillPaced) {
    engine::FramePacer pacer(60);
    EXPECT_NEAR(SettledRate(pacer, true, 0.0024, 600), 60, 0.5);
    EXPECT_FALSE(pacer.TrustsVsync());
}

TEST(FramePacer, ARealVsyncIsTrustedAndNeverSleptOn) {
    engine::FramePacer pacer(60);
    double now = 0;
    for (int i = 0; i < 100; ++i) {
        now += 1.0 / 60;  // the present waits for the blank
        EXPECT_EQ(pacer.AfterPresent(now, true, true), 0);
    }
    EXPECT_TRUE(pacer.TrustsVsync());
}

TEST(FramePacer, WithoutVsyncItHoldsTheDisplayRateOrUnknownSixty) {
    for (auto [hz, want] : {std::pair{60, 60.0}, std::pair{144, 144.0}, std::pair{0, 60.0}}) {
        engine::FramePacer pacer(hz);
        EXPECT_NEAR(SettledRate(pacer, false, 0.001, 600), want, 0.5) << hz;
    }
}

TEST(FramePacer, RestsBetweenFramesAreNotTakenForVsync) {
    engine::FramePacer pacer(60);
    double now = 0;
    // Long waits for events in between, then a run of fast frames.
    for (int i = 0; i < 50; ++i)
        pacer.AfterPresent(now += 0.5, true, false);
    EXPECT_NEAR(SettledRate(pacer, true, 0.002, 600), 60, 0.5);
    EXPECT_FALSE(pacer.TrustsVsync());
}

}  // namespace
