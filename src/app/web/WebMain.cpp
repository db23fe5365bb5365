#include <emscripten.h>

#include <iostream>
#include <memory>

#include "app/Options.h"
#include "app/Runtime.h"
#include "app/ScriptRunner.h"
#include "app/web/PageContract.h"
#include "engine/Random.h"

// The page's start: its query (`?seed=N`, `?script=URL`) comes as the program's arguments, read
// by the same parser as the desktop's. The game lives as long as the page.
int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::cerr << "tenfold: " << error << "\n";
        return 2;
    }
    options.assetDir = "/assets";
    if (options.script) engine::Random::FixClockSeed(true, options.seed.value_or(1));
    ChooseSeed(options);
    static std::unique_ptr<Runtime> runtime;
    runtime = std::make_unique<Runtime>(options);
    SetPageRuntime(runtime.get());
    if (!runtime->Init(error) || !runtime->Boot(error)) {
        std::cerr << "tenfold: " << error << "\n";
        PageFailed(error);
        return 1;
    }
    if (options.script) {
        // In real time through the page's frames, as a script runs in the desktop's window.
        static ScriptRunner runner(*runtime, std::cout, std::cerr);
        int status = 0;
        if (runner.BeginFile(*options.script, status)) {
            StartPageScript(*runtime, runner);
            return 0;
        }
        std::cout << "tenfold: script done (exit " << status << ")" << std::endl;
    }
    runtime->RunWindow();
    return 0;
}
