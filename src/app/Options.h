#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The command line.
struct Options {
    bool headless = false;
    bool fullscreen = false;
    std::optional<uint64_t> seed;
    int width = 450;
    int height = 800;
    bool sizeGiven = false;
    std::optional<std::string> dataDir;
    std::optional<std::string> script;
    // Whole games played by the autoplay, and how it chooses its drops.
    std::optional<int> autoplay;
    std::string policy = "greedy";
    std::string assetDir;
    bool help = false;
    bool version = false;
};

// False with a message on a bad command line.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
// Gives a player's game without --seed a seed of its own, so that every start deals afresh. A
// script or an autoplay run without one keeps its fixed start, so that it plays the same each time.
void ChooseSeed(Options& options);
const char* UsageText();
