// The soak: the game plays itself game after game, through line clears of every size, losses,
// replays, rotate turns, switches and bombs, focus losses and quits in the middle of a game (in
// rotate mode, during a switch, with a bomb held and as it goes off too), and the tutorial its
// first game starts with, until every road has been taken. Run it in the sanitizer
// build: any report there, or any fault the autoplay finds, fails it.
#include <charconv>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "ads/LocalAdNetwork.h"
#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "engine/Random.h"
#include "engine/Store.h"
#include "foundation/Consts.h"

namespace {

struct SoakOptions {
    int games = 40;      // at least this many
    int maxGames = 400;  // and on until every road is covered, up to this many
    uint64_t seed = 1;
    // About three focus losses and one or two quits in a game of a hundred and more drops.
    int focusPerMille = 20;
    int restartPerMille = 10;
    // Games from this one on (counted from 0) have a rewarded video ready, so that a dead end
    // offers to continue; the ones before end at once.
    int videosFrom = 20;
    bool verbose = false;
};

bool ParseNumber(const char* text, long long& out) {
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, out);
    return r.ec == std::errc{} && r.ptr == end && out >= 0;
}

bool ParseSoakOptions(int argc, char** argv, SoakOptions& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        long long n = 0;
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        if (i + 1 >= argc || !ParseNumber(argv[i + 1], n)) return false;
        ++i;
        if (a == "--games")
            o.games = static_cast<int>(n);
        else if (a == "--max-games")
            o.maxGames = static_cast<int>(n);
        else if (a == "--seed")
            o.seed = static_cast<uint64_t>(n);
        else if (a == "--focus-per-mille")
            o.focusPerMille = static_cast<int>(n);
        else if (a == "--restart-per-mille")
            o.restartPerMille = static_cast<int>(n);
        else if (a == "--videos-from")
            o.videosFrom = static_cast<int>(n);
        else
            return false;
    }
    return o.games >= 1 && o.maxGames >= o.games;
}

// The roads not yet taken, or empty when all have been; in play, or with the staged dead ends.
std::string Missing(const AutoplayTotals& t, bool staged) {
    std::string missing;
    auto need = [&missing](bool ok, const char* what) {
        if (!ok) missing += std::string(missing.empty() ? "" : ", ") + what;
    };
    for (int lines = 1; lines <= 4; ++lines)
        need(t.dropsByLines[static_cast<size_t>(lines)] > 0, lines == 1   ? "a one-line clear"
                                                             : lines == 2 ? "a two-line clear"
                                                             : lines == 3 ? "a three-line clear"
                                                                          : "a four-line clear");
    need(t.losses > 0, "a lost game");
    need(t.replays + t.sceneRestarts > 0, "a new game after a loss");
    need(t.focusLosses > 0, "a focus loss");
    need(t.restarts > 0, "a quit in the middle of a game");
    need(t.rotateTurns > t.rotateTurnsLeaving, "a rotate turn spent by a drop in rotate mode");
    need(t.rotateTurnsLeaving > 0, "a rotate turn spent by leaving rotate mode");
    need(t.switches > 0, "a switch");
    need(t.continueOffers > 0, "a continue offer");
    if (staged) {
        need(t.switchLosses > 0, "a switch whose tray fitted nowhere and lost the game");
        need(t.switchOffers > 0,
             "a switch whose tray fitted nowhere and brought the continue offer");
    }
    need(t.rotateModeFocusLosses > 0, "a focus loss in rotate mode");
    need(t.rotateModeRestarts > 0, "a quit in rotate mode");
    need(t.switchFocusLosses > 0, "a focus loss during a switch");
    need(t.switchRestarts > 0, "a quit during a switch");
    need(t.bombs > 0, "a bomb");
    need(t.bombsPutAway > 0, "a bomb put away unspent");
    need(t.bombsMissed > 0, "a bomb let go off the board");
    need(t.bombHeldFocusLosses > 0, "a focus loss while a bomb was held");
    need(t.bombHeldRestarts > 0, "a quit while a bomb was held");
    need(t.explosionFocusLosses > 0, "a focus loss during an explosion");
    need(t.explosionRestarts > 0, "a quit during an explosion");
    need(t.tutorialBoards >= 3, "the tutorial's three boards");
    return missing;
}

}  // namespace

int main(int argc, char** argv) {
    SoakOptions soak;
    if (!ParseSoakOptions(argc, argv, soak)) {
        std::cerr << "usage: tenfold_soak [--games N] [--max-games M] [--seed S]\n"
                     "                    [--focus-per-mille F] [--restart-per-mille R]\n"
                     "                    [--videos-from G] [--verbose]\n";
        return 2;
    }
    Options options;
    options.headless = true;
    options.seed = soak.seed;
    engine::Random::FixClockSeed(true, soak.seed);
    Runtime runtime(options);
    std::string error;
    if (!runtime.Init(error)) {
        std::cerr << "tenfold_soak: " << error << "\n";
        return 1;
    }
    // The first game starts from an empty store, so the tutorial comes first, once a run.
    if (!runtime.Boot(error)) {
        std::cerr << "tenfold_soak: " << error << "\n";
        return 1;
    }

    AutoplaySettings settings;
    // Every game with its own seed, one after the other on one scene.
    settings.games = soak.maxGames;
    settings.seed = soak.seed;
    settings.focusLossPerMille = soak.focusPerMille;
    settings.restartPerMille = soak.restartPerMille;
    settings.rewardedVideosFrom = soak.videosFrom;
    settings.printSummary = false;
    settings.printGames = soak.verbose;
    // At least the games asked for, then on only while a road is missing and all is well.
    settings.keepGoing = [&soak](const AutoplayTotals& t) {
        return t.games < soak.games || (t.faults == 0 && !Missing(t, false).empty());
    };
    std::ostringstream discard;
    std::ostream& out = soak.verbose ? std::cout : discard;
    Autoplay autoplay(runtime, settings, out, std::cerr);
    autoplay.Run();
    AutoplayTotals sum = autoplay.totals();

    // A switch's tray that fits nowhere is too rare in play to wait for: a dead end is staged
    // and resumed instead, and the autoplay switches it at once. A new tray with a one-cell
    // piece still fits, so each stage goes on to the next seeds until its road is taken.
    for (const bool video : {false, true}) {
        for (int tries = 0; tries < 10 && (video ? sum.switchOffers : sum.switchLosses) == 0;
             ++tries) {
            const uint64_t seed = soak.seed + static_cast<uint64_t>(sum.games);
            engine::Random::Seed(seed);
            engine::Random::FixClockSeed(true, seed);
            // The next scene's ad controller asks the network afresh.
            runtime.Ads().SetFill(AdKind::Rewarded, video ? AdFill::Ready : AdFill::Empty);
            runtime.SetFocus(false);
            Autoplay::StageDeadEnd(runtime.Store());
            if (!runtime.Restart(error)) {
                std::cerr << "tenfold_soak: " << error << "\n";
                return 1;
            }
            AutoplaySettings stage = settings;
            stage.games = 1;
            stage.seed = seed;
            stage.resumeFirst = true;
            stage.rewardedVideosFrom = -1;
            stage.keepGoing = nullptr;
            Autoplay staged(runtime, stage, out, std::cerr);
            staged.Run();
            sum += staged.totals();
        }
    }

    std::cout << "soak: " << sum.games << " games, " << sum.placements << " drops, " << sum.frames
              << " frames; clears of 1/2/3/4/5+ lines: " << sum.dropsByLines[1] << "/"
              << sum.dropsByLines[2] << "/" << sum.dropsByLines[3] << "/" << sum.dropsByLines[4]
              << "/" << sum.dropsByLines[5] << "; " << sum.losses << " lost, " << sum.replays
              << " replays, " << sum.sceneRestarts << " scene restarts, " << sum.stuckGames
              << " stuck, " << sum.focusLosses << " focus losses, " << sum.restarts
              << " quits mid-game (" << sum.rotateModeFocusLosses << " and "
              << sum.rotateModeRestarts << " in rotate mode, " << sum.switchFocusLosses << " and "
              << sum.switchRestarts << " during a switch); " << sum.rotatedDrops
              << " turned drops, " << sum.rotateTurns << " rotate turns spent ("
              << sum.rotateTurnsLeaving << " leaving the mode), " << sum.switches << " switches ("
              << sum.switchLosses << " lost at once, " << sum.switchOffers
              << " to the continue offer), " << sum.continueOffers << " continue offers, "
              << sum.chestBoosters << " boosters from the chest (" << sum.chestBoostersLost
              << " lost to a quit in flight); " << sum.bombs << " bombs (" << sum.bombsPutAway
              << " put away first, " << sum.bombsMissed << " let go off the board first; "
              << sum.bombHeldFocusLosses << " focus losses and " << sum.bombHeldRestarts
              << " quits while held, " << sum.explosionFocusLosses << " and "
              << sum.explosionRestarts << " during the explosion); " << sum.tutorialBoards
              << " tutorial boards; " << sum.faults << " faults\n";
    if (sum.faults > 0) {
        std::cout << "soak: FAILED: the autoplay found faults (above)\n";
        return 1;
    }
    const std::string missing = Missing(sum, true);
    if (!missing.empty()) {
        std::cout << "soak: FAILED: in " << sum.games << " games it never came to " << missing
                  << "\n";
        return 1;
    }
    return 0;
}
