// Where the shared random source starts: a player's game deals afresh at every start, while a
// seed, a script and the autoplay give the same run every time.

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "app/Runtime.h"
#include "app/ScriptRunner.h"
#include "engine/Random.h"
#include "engine/Store.h"
#include "foundation/Consts.h"

namespace {

Options Parsed(std::vector<const char*> args) {
    args.insert(args.begin(), "tenfold");
    Options o;
    std::string error;
    EXPECT_TRUE(
        ParseOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), o, error))
        << error;
    ChooseSeed(o);
    return o;
}

// The first tray of a start as the program makes it from a bare command line: its seed chosen,
// the shared source in the state a fresh program finds it, played headless up to the first drop.
std::string FirstTray() {
    Options o = Parsed({});
    engine::Random::Seed(1);
    o.headless = true;
    Runtime runtime(o);
    std::string error;
    EXPECT_TRUE(runtime.Init(error)) << error;
    runtime.Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
    EXPECT_TRUE(runtime.Boot(error)) << error;
    std::ostringstream out, err;
    EXPECT_EQ(ScriptRunner(runtime, out, err).RunText("until-state Playing\nstate\n", "deal.tfs"),
              0)
        << err.str();
    return nlohmann::json::parse(out.str())["tray"].dump();
}

TEST(StartSeed, AGameStartedWithoutASeedDealsAFreshFirstTrayEachTime) {
    std::set<std::string> trays;
    for (int start = 0; start < 5; ++start)
        trays.insert(FirstTray());
    EXPECT_GT(trays.size(), 1u) << "five starts dealt the same first tray";
}

TEST(StartSeed, ASeedAScriptAndTheAutoplayKeepTheirOwn) {
    const struct {
        std::vector<const char*> args;
        std::optional<uint64_t> seed;
    } cases[] = {
        {{"--seed", "7"}, 7},
        {{"--seed", "7", "--script", "a.tfs"}, 7},
        {{"--headless", "--script", "a.tfs"}, std::nullopt},
        {{"--script", "a.tfs"}, std::nullopt},
        {{"--headless", "--autoplay", "3"}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parsed(c.args).seed, c.seed) << c.args.front() << " " << c.args.back();
    EXPECT_TRUE(Parsed({}).seed.has_value()) << "a player's game";
}

}  // namespace
