/*
 * Reads and writes one localStorage item through two JavaScript functions that turn the browser's
 * exceptions into return values. Text crosses over as UTF-8 in a buffer the JavaScript side
 * allocates with _malloc. The C++ caller copies it into a std::string and then frees it.
 */
#include "engine/web/LocalStorageMedium.h"

#include <emscripten.h>

#include <cstdlib>
#include <ctime>

namespace {

// -1: no storage at all (switched off, or refused to the page); 0: no item; 1: read.
EM_JS(int, tenfold_storage_read, (const char* item, char** text), {
    let value;
    try {
        value = window.localStorage.getItem(UTF8ToString(item));
    } catch (e) {
        return -1;
    }
    if (value == null) return 0;  // null: no such item
    const size = lengthBytesUTF8(value) + 1;
    const buffer = _malloc(size);
    stringToUTF8(value, buffer, size);
    setValue(text, buffer, "i32");
    return 1;
});

// Null when kept; else the browser's reason, to be freed.
EM_JS(char*, tenfold_storage_write, (const char* item, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(item), UTF8ToString(text));
        // The zero reaches C++ as a null pointer, which Write takes as success.
        return 0;
    } catch (e) {
        const why = String(e && e.name ? e.name : e);
        // lengthBytesUTF8 leaves out the terminating zero, hence the extra byte.
        const size = lengthBytesUTF8(why) + 1;
        const buffer = _malloc(size);
        stringToUTF8(why, buffer, size);
        return buffer;
    }
});

}  // namespace

namespace engine {

TextMedium::ReadResult LocalStorageMedium::Read(std::string& text) {
    char* value = nullptr;
    const int found = tenfold_storage_read(m_item.c_str(), &value);
    if (found < 0) return ReadResult::Unavailable;
    if (found == 0) return ReadResult::Empty;
    // Copied before the buffer is freed; with the other two results the caller's text stays
    // untouched.
    text = value;
    std::free(value);
    return ReadResult::Read;
}

bool LocalStorageMedium::Write(const std::string& text, std::string& error) {
    char* why = tenfold_storage_write(m_item.c_str(), text.c_str());
    if (!why) return true;
    error = why;
    std::free(why);
    return false;
}

std::string LocalStorageMedium::KeepAside(const std::string& text) {
    // For an item "a" at second 100 the name is "a.damaged-100".
    const std::string name = m_item + ".damaged-" + std::to_string(std::time(nullptr));
    std::string error;
    // A temporary medium writes under the new name, so this one's item is not touched. An empty
    // result means no copy was kept.
    return LocalStorageMedium(name).Write(text, error) ? "\"" + name + "\"" : std::string();
}

}  // namespace engine
