// The soak: the game plays itself game after game, through line clears of every size, losses,
// replays, focus losses and quits in the middle of a game, until every road has been taken.
// Run it in the sanitizer build: any report there, or any fault the autoplay finds, fails it.
#include <charconv>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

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
        else
            return false;
    }
    return o.games >= 1 && o.maxGames >= o.games;
}

void Add(AutoplayTotals& sum, const AutoplayTotals& t) {
    sum.games += t.games;
    sum.placements += t.placements;
    sum.lines += t.lines;
    sum.frames += t.frames;
    for (size_t i = 0; i < sum.dropsByLines.size(); ++i)
        sum.dropsByLines[i] += t.dropsByLines[i];
    sum.losses += t.losses;
    sum.replays += t.replays;
    sum.sceneRestarts += t.sceneRestarts;
    sum.stuckGames += t.stuckGames;
    sum.rotatedDrops += t.rotatedDrops;
    sum.focusLosses += t.focusLosses;
    sum.restarts += t.restarts;
    sum.faults += t.faults;
}

// The roads not yet taken, or empty when all have been.
std::string Missing(const AutoplayTotals& t) {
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
    return missing;
}

}  // namespace

int main(int argc, char** argv) {
    SoakOptions soak;
    if (!ParseSoakOptions(argc, argv, soak)) {
        std::cerr
            << "usage: tenfold_soak [--games N] [--max-games M] [--seed S]\n"
               "                    [--focus-per-mille F] [--restart-per-mille R] [--verbose]\n";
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
    runtime.Store().SetInt(Consts::PREFS_SHOWN_TUTORIAL, 1);
    if (!runtime.Boot(error)) {
        std::cerr << "tenfold_soak: " << error << "\n";
        return 1;
    }

    AutoplayTotals sum;
    std::ostringstream discard;
    while (true) {
        AutoplaySettings settings;
        // Batches of ten games, each game with its own seed.
        settings.games = 10;
        settings.seed = soak.seed + static_cast<uint64_t>(sum.games);
        settings.focusLossPerMille = soak.focusPerMille;
        settings.restartPerMille = soak.restartPerMille;
        settings.printSummary = false;
        settings.printGames = soak.verbose;
        Autoplay autoplay(runtime, settings, soak.verbose ? std::cout : discard, std::cerr);
        autoplay.Run();
        Add(sum, autoplay.totals());
        discard.str("");
        // At least the games asked for, then on only while a road is missing and all is well.
        if (sum.games >= soak.maxGames ||
            (sum.games >= soak.games && (sum.faults > 0 || Missing(sum).empty())))
            break;
    }

    std::cout << "soak: " << sum.games << " games, " << sum.placements << " drops, " << sum.frames
              << " frames; clears of 1/2/3/4/5+ lines: " << sum.dropsByLines[1] << "/"
              << sum.dropsByLines[2] << "/" << sum.dropsByLines[3] << "/" << sum.dropsByLines[4]
              << "/" << sum.dropsByLines[5] << "; " << sum.losses << " lost, " << sum.replays
              << " replays, " << sum.sceneRestarts << " scene restarts, " << sum.stuckGames
              << " stuck, " << sum.focusLosses << " focus losses, " << sum.restarts
              << " quits mid-game, " << sum.rotatedDrops << " turned drops, " << sum.faults
              << " faults\n";
    if (sum.faults > 0) {
        std::cout << "soak: FAILED: the autoplay found faults (above)\n";
        return 1;
    }
    const std::string missing = Missing(sum);
    if (!missing.empty()) {
        std::cout << "soak: FAILED: in " << sum.games << " games it never came to " << missing
                  << "\n";
        return 1;
    }
    return 0;
}
