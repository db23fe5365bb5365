#pragma once

#include <string>

// The pool templates of what the inventory sends flying.
struct BoosterControllerDefinition {
    std::string starTemplate;
    std::string rotateIconTemplate;
    std::string switchIconTemplate;
    std::string bombIconTemplate;
};
