#pragma once

#include <string>

#include "engine/TextStore.h"

namespace engine {

// The browser's localStorage as the settings' medium: one item, which setItem replaces whole
// and at once, so a tab closed or killed after a save finds it there. It is written before the
// call returns; IndexedDB would answer later, after a save had already been reported as made.
class LocalStorageMedium : public TextMedium {
public:
    explicit LocalStorageMedium(std::string item) : m_item(std::move(item)) {}
    ReadResult Read(std::string& text) override;
    bool Write(const std::string& text, std::string& error) override;
    std::string KeepAside(const std::string& text) override;
    std::string Name() const override { return "the browser's storage (\"" + m_item + "\")"; }

private:
    std::string m_item;
};

}  // namespace engine
