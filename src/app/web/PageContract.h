#pragma once

#include <string>

class Runtime;
class ScriptRunner;

// The page's test surface (window.tenfold): the snapshot, and world points through the camera.
void SetPageRuntime(Runtime* runtime);
// Tells the page that the game could not start, with why.
void PageFailed(const std::string& error);
// Plays a begun script through the page's frames in real time, and prints
// "tenfold: script done (exit N)" at its end; the game then plays on.
void StartPageScript(Runtime& runtime, ScriptRunner& runner);
