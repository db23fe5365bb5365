#pragma once

#include <string>

class Runtime;

// The page's test surface (window.tenfold): the snapshot, and world points through the camera.
void SetPageRuntime(Runtime* runtime);
// Tells the page that the game could not start, with why.
void PageFailed(const std::string& error);
