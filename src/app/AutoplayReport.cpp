/*
 * Writes the results of autoplay runs as hand-built JSON, one object and a newline per call, and
 * adds up the totals of several runs. The caller fills the structs and owns the stream; the
 * writers read and format, and the summary works out its mean, median and rates on the way. A
 * counter added to AutoplayTotals reaches the output and the sums only once it has its own term in
 * both the summary writer and operator+=.
 */
#include "app/AutoplayReport.h"

#include <algorithm>
#include <ostream>
#include <string_view>

namespace {

void AppendDouble(std::ostream& out, double v) {
    // Two decimals are plenty for seconds and rates, and keep the lines steady to compare.
    const auto old = out.precision();
    // Fixed notation makes the precision count digits after the point, so 123.4 comes out as
    // 123.40. In the default notation a precision of 2 means two significant digits, which would
    // give 1.2e+02.
    out << std::fixed;
    out.precision(2);
    out << v;
    out.precision(old);
    out << std::defaultfloat;
}

// Shape ids come from the catalogue file: quote them as JSON, whatever they hold.
void AppendJsonString(std::ostream& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out << '"';
    for (const char ch : text) {
        // Where char is signed, a byte of 0x80 or more is negative: it would pass for a control
        // character and index kHex out of range. As unsigned, the bytes of UTF-8 text go out as
        // they are.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\')
            out << '\\' << ch;
        else if (c < 0x20)
            out << "\\u00" << kHex[c >> 4] << kHex[c & 15];
        else
            out << ch;
    }
    out << '"';
}

}  // namespace

void WriteGameLine(std::ostream& out, const AutoplayGame& game) {
    out << "{\"seed\":" << game.seed << ",\"score\":" << game.score
        << ",\"placements\":" << game.placements << ",\"lines\":" << game.lines
        << ",\"maxLinesAtOnce\":" << game.maxLinesAtOnce << ",\"rotateTurns\":" << game.rotateTurns
        << ",\"switches\":" << game.switches << ",\"bombs\":" << game.bombs << ",\"gameSeconds\":";
    AppendDouble(out, game.seconds);
    out << ",\"frames\":" << game.frames << ",\"end\":\"" << (game.stuck ? "stuck" : "lost")
        << "\",\"endedBySwitch\":" << (game.endedBySwitch ? "true" : "false") << "}\n";
}

// The policy goes between its quotes unescaped, so it must hold no quote, backslash or control
// character.
void WriteSummaryLine(std::ostream& out, const char* policy, const AutoplayTotals& totals,
                      const std::vector<int>& scores, double wallSeconds) {
    // Both stay 0 for a run without scores, which also avoids dividing by a size of zero.
    double mean = 0, median = 0;
    if (!scores.empty()) {
        std::vector<int> sorted = scores;
        std::sort(sorted.begin(), sorted.end());
        for (int s : sorted)
            mean += s;
        mean /= static_cast<double>(sorted.size());
        const size_t n = sorted.size();
        // An even count has two middle scores, and dividing by 2.0 keeps the half: 10, 20, 25 and
        // 100 give 22.5, beside a mean of 38.75.
        median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
    }
    // A run timed at zero would give rates of inf or nan, which JSON cannot express.
    const double wall = std::max(wallSeconds, 1e-9);
    out << "{\"summary\":true,\"policy\":\"" << policy << "\",\"games\":" << totals.games
        << ",\"meanScore\":";
    AppendDouble(out, mean);
    out << ",\"medianScore\":";
    AppendDouble(out, median);
    out << ",\"gamesPerSecond\":";
    AppendDouble(out, static_cast<double>(totals.games) / wall);
    out << ",\"framesPerSecond\":";
    AppendDouble(out, static_cast<double>(totals.frames) / wall);
    out << ",\"frames\":" << totals.frames << ",\"placements\":" << totals.placements
        << ",\"lines\":" << totals.lines << ",\"dropsByLines\":[";
    // An entry's position tells how many lines the drop cleared, so the order must stay. The comma
    // goes before each entry but the first, which leaves none trailing.
    for (size_t i = 0; i < totals.dropsByLines.size(); ++i)
        out << (i ? "," : "") << totals.dropsByLines[i];
    out << "],\"losses\":" << totals.losses << ",\"replays\":" << totals.replays
        << ",\"sceneRestarts\":" << totals.sceneRestarts << ",\"stuckGames\":" << totals.stuckGames
        << ",\"rotatedDrops\":" << totals.rotatedDrops << ",\"rotateTurns\":" << totals.rotateTurns
        << ",\"rotateTurnsLeaving\":" << totals.rotateTurnsLeaving
        << ",\"switches\":" << totals.switches << ",\"switchLosses\":" << totals.switchLosses
        << ",\"switchOffers\":" << totals.switchOffers
        << ",\"continueOffers\":" << totals.continueOffers
        << ",\"chestBoosters\":" << totals.chestBoosters
        << ",\"chestBoostersLost\":" << totals.chestBoostersLost
        << ",\"focusLosses\":" << totals.focusLosses << ",\"restarts\":" << totals.restarts
        << ",\"rotateModeFocusLosses\":" << totals.rotateModeFocusLosses
        << ",\"rotateModeRestarts\":" << totals.rotateModeRestarts
        << ",\"switchFocusLosses\":" << totals.switchFocusLosses
        << ",\"switchRestarts\":" << totals.switchRestarts << ",\"bombs\":" << totals.bombs
        << ",\"bombsPutAway\":" << totals.bombsPutAway << ",\"bombsMissed\":" << totals.bombsMissed
        << ",\"bombHeldFocusLosses\":" << totals.bombHeldFocusLosses
        << ",\"bombHeldRestarts\":" << totals.bombHeldRestarts
        << ",\"explosionFocusLosses\":" << totals.explosionFocusLosses
        << ",\"explosionRestarts\":" << totals.explosionRestarts
        << ",\"tutorialBoards\":" << totals.tutorialBoards << ",\"faults\":" << totals.faults
        << ",\"dealt\":{";
    // dealtByShape is read by the index of shapeIds, so it must be at least as long. With no
    // shapes the object is written empty.
    for (size_t i = 0; i < totals.shapeIds.size(); ++i) {
        out << (i ? "," : "");
        AppendJsonString(out, totals.shapeIds[i]);
        out << ":" << totals.dealtByShape[i];
    }
    out << "}}\n";
}

AutoplayTotals& operator+=(AutoplayTotals& sum, const AutoplayTotals& t) {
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
    sum.rotateTurns += t.rotateTurns;
    sum.rotateTurnsLeaving += t.rotateTurnsLeaving;
    sum.switches += t.switches;
    sum.switchLosses += t.switchLosses;
    sum.switchOffers += t.switchOffers;
    sum.continueOffers += t.continueOffers;
    sum.chestBoosters += t.chestBoosters;
    sum.chestBoostersLost += t.chestBoostersLost;
    sum.focusLosses += t.focusLosses;
    sum.restarts += t.restarts;
    sum.rotateModeFocusLosses += t.rotateModeFocusLosses;
    sum.rotateModeRestarts += t.rotateModeRestarts;
    sum.switchFocusLosses += t.switchFocusLosses;
    sum.switchRestarts += t.switchRestarts;
    sum.bombs += t.bombs;
    sum.bombsPutAway += t.bombsPutAway;
    sum.bombsMissed += t.bombsMissed;
    sum.bombHeldFocusLosses += t.bombHeldFocusLosses;
    sum.bombHeldRestarts += t.bombHeldRestarts;
    sum.explosionFocusLosses += t.explosionFocusLosses;
    sum.explosionRestarts += t.explosionRestarts;
    sum.tutorialBoards += t.tutorialBoards;
    sum.faults += t.faults;
    return sum;
}
