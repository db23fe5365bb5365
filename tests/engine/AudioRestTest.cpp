/*
 * Drives AudioRest with hand-picked clock times and a fake device, so the release and reopening of
 * an idle device are checked without sound hardware or waiting. Each test sets the clock going
 * with Start, then hands later times to Check and BeforeUse, while the fake's call log shows what
 * was really asked of the device and in what order.
 */
#include "engine/AudioRest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::AudioRest;

namespace {

struct FakeDevice : AudioRest::Device {
    bool playing = false;
    bool reopens = true;
    std::vector<std::string> calls;
    bool AnyPlaying() override { return playing; }
    void Release() override { calls.push_back("release"); }
    bool Reopen() override {
        calls.push_back("reopen");
        return reopens;
    }
};

constexpr double kIdle = AudioRest::IDLE_SECONDS;

}  // namespace

TEST(AudioRest, RestsOnceAfterTheIdleTimeWithNothingPlaying) {
    FakeDevice device;
    AudioRest rest(device);
    rest.Start(100);
    EXPECT_DOUBLE_EQ(rest.Check(101), kIdle - 1) << "the next look is due when the idle time is up";
    rest.Check(100 + kIdle - 0.01);
    EXPECT_TRUE(device.calls.empty());
    EXPECT_FALSE(rest.Resting());

    // The limit is inclusive: 0.01 before it nothing happens, exactly on it the device is
    // released. NEVER says that no further look is due.
    EXPECT_EQ(rest.Check(100 + kIdle), AudioRest::NEVER);
    EXPECT_TRUE(rest.Resting());
    rest.Check(200);
    rest.ReleaseNow();
    EXPECT_EQ(device.calls, std::vector<std::string>{"release"}) << "released once";
}

TEST(AudioRest, EachUseStartsTheIdleTimeAgain) {
    FakeDevice device;
    AudioRest rest(device);
    rest.Start(0);
    EXPECT_TRUE(rest.BeforeUse(4));
    // The use at 4 moved the deadline from kIdle to kIdle + 4, so this look finds four seconds
    // still to go.
    rest.Check(kIdle);
    rest.Check(kIdle + 3.9);
    EXPECT_TRUE(device.calls.empty()) << "an awake device is used as it is";
    rest.Check(kIdle + 4);
    EXPECT_TRUE(rest.Resting());
}

TEST(AudioRest, NothingRestsWhileSomethingPlays) {
    FakeDevice device;
    AudioRest rest(device);
    rest.Start(0);
    device.playing = true;  // a clip longer than the idle time, or a loop
    for (double t = 0; t < 60; t += 0.5)
        EXPECT_EQ(rest.Check(t), AudioRest::PLAYING_RECHECK_SECONDS);
    rest.ReleaseNow();
    EXPECT_TRUE(device.calls.empty());

    // It ends unannounced between two looks: the idle time runs from the last look that saw it.
    device.playing = false;
    // The loop's last look was at 59.5. This one finds silence but must not restart the count from
    // 60.2.
    rest.Check(60.2);
    rest.Check(59.5 + kIdle - 0.01);
    EXPECT_FALSE(rest.Resting());
    rest.Check(59.5 + kIdle);
    EXPECT_TRUE(rest.Resting());
}

TEST(AudioRest, AUseReopensARestingDeviceFirst) {
    FakeDevice device;
    AudioRest rest(device);
    rest.Start(0);
    rest.ReleaseNow();
    ASSERT_TRUE(rest.Resting());

    EXPECT_TRUE(rest.BeforeUse(30));
    EXPECT_FALSE(rest.Resting());
    EXPECT_EQ(device.calls, (std::vector<std::string>{"release", "reopen"}));
    rest.Check(30 + kIdle - 0.01);
    EXPECT_FALSE(rest.Resting()) << "the idle time counts from the reopening use";

    // A device that will not open again stays resting, and says so to every use.
    rest.ReleaseNow();
    device.reopens = false;
    EXPECT_FALSE(rest.BeforeUse(40));
    EXPECT_TRUE(rest.Resting());
    EXPECT_EQ(rest.Check(50), AudioRest::NEVER);
}
