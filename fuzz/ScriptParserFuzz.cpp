// Script text: every line splits into words that quote back to themselves, and a script whose
// run is short enough is run against a freshly started game, where a command it cannot do must
// end it with status 2 and never harm the game.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "app/ScriptRunner.h"

namespace {

constexpr size_t kMaxLines = 48;

bool Number(const std::string& text, double& out) {
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc{} && r.ptr == text.data() + text.size() && std::isfinite(out);
}

// Whether running the line could take long or write files; unparsable arguments are cheap, as
// they stop the run at once.
bool Costly(const std::vector<std::string>& w) {
    if (w.empty()) return false;
    double n = 0;
    if (w[0] == "shot") return true;
    if (w[0] == "frames") return w.size() == 2 && Number(w[1], n) && n > 120;
    if (w[0] == "seconds") return w.size() == 2 && Number(w[1], n) && n > 2;
    if (w[0] == "until-state") return w.size() == 2 || (w.size() == 3 && Number(w[2], n) && n > 2);
    return false;
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words)
        line += (line.empty() ? "\"" : " \"") + w + "\"";
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string line, error;
    std::vector<std::string> words, again;
    bool runnable = true;
    size_t count = 0;
    while (std::getline(lines, line)) {
        if (++count > kMaxLines) runnable = false;
        if (!SplitScriptLine(line, words, error)) {
            if (error.empty()) FuzzGame::Die("a refused line without a reason");
            continue;
        }
        for (const std::string& w : words)
            if (w.find('"') != std::string::npos) FuzzGame::Die("a word holds a double quote");
        if (!SplitScriptLine(Quoted(words), again, error) || again != words)
            FuzzGame::Die("the words of a line do not quote back to themselves");
        if (Costly(words)) runnable = false;
    }
    if (!runnable) return 0;

    FuzzGame& fuzz = FuzzGame::Get();
    fuzz.Restart();
    std::ostringstream out, err;
    ScriptRunner runner(fuzz.runtime(), out, err);
    const int status = runner.RunText(text, "fuzz.tfs");
    if (status != 0 && status != 2)
        FuzzGame::Die("a script ended with status " + std::to_string(status));
    if (status == 2 && err.str().find("fuzz.tfs:") != 0)
        FuzzGame::Die("a failed script did not name its line");
    // Whatever it did, the game must be able to go on.
    fuzz.runtime().SetFocus(true);
    fuzz.DropRecords();
    return 0;
}
