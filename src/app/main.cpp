#include <iostream>

#include "app/Options.h"
#include "app/Runtime.h"
#include "app/ScriptRunner.h"

int main(int argc, char** argv) {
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
    Runtime runtime(options);
    if (!runtime.Init(error) || !runtime.Boot(error)) {
        std::cerr << "tenfold: " << error << "\n";
        return 1;
    }
    if (options.headless) {
        if (!options.script) {
            std::cerr << "tenfold: --headless needs --script FILE\n";
            return 2;
        }
        ScriptRunner runner(runtime, std::cout, std::cerr);
        return runner.RunFile(*options.script);
    }
    return runtime.RunWindow();
}
