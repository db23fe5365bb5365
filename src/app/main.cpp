#include <iostream>

#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "app/ScriptRunner.h"
#include "engine/QuitSignals.h"
#include "engine/Random.h"
#include "engine/Store.h"

int main(int argc, char** argv) {
    // Before SDL starts: a signal that ends the program is a quit, with its save.
    engine::QuitSignals::Install();
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "tenfold: " << error << "\n\n" << UsageText();
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "tenfold " << TENFOLD_VERSION << "\n";
        return 0;
    }
    AutoplaySettings autoplay;
    if (options.autoplay) {
        autoplay.games = *options.autoplay;
        autoplay.seed = options.seed.value_or(1);
        ParseAutoplayPolicy(options.policy, autoplay.policy);
        // The same seed must give the same games, effects included.
        options.seed = autoplay.seed;
        engine::Random::FixClockSeed(true, autoplay.seed);
    } else if (options.script) {
        // A script gives the same run every time, the effects and the chests' draws included.
        engine::Random::FixClockSeed(true, options.seed.value_or(1));
    }
    ChooseSeed(options);
    Runtime runtime(options);
    if (!runtime.Init(error)) {
        std::cerr << "tenfold: " << error << "\n";
        return 1;
    }
    if (!runtime.Boot(error)) {
        std::cerr << "tenfold: " << error << "\n";
        return 1;
    }
    if (options.headless) {
        if (options.autoplay) return Autoplay(runtime, autoplay, std::cout, std::cerr).Run();
        if (!options.script) {
            std::cerr << "tenfold: --headless needs --script FILE or --autoplay N\n";
            return 2;
        }
    }
    if (options.script) {
        // Headless, or in the window: its frames then run in real time through the window's loop.
        ScriptRunner runner(runtime, std::cout, std::cerr);
        return runner.RunFile(*options.script);
    }
    return runtime.RunWindow();
}
