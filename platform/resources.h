// Dialog templates and string resources as data, for the sides that have
// no resource compiler of their own. The program's resources are written
// once (app/resource_script.h) and read from there by every side.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

struct ControlTemplate {
    const char* text;
    int id;
    const char* windowClass;  // "Button", "Edit" or "Static"
    uint32_t style;
    int16_t x, y, cx, cy;     // dialog units
};

struct DialogTemplate {
    int id;
    bool extended;
    int16_t x, y, cx, cy;     // dialog units
    uint32_t style;
    uint32_t exStyle;
    const char* caption;
    int16_t pointSize;
    const char* fontName;
    std::span<const ControlTemplate> controls;
};

struct StringResource {
    unsigned id;
    const char* text;
};

struct ResourceTable {
    std::span<const DialogTemplate> dialogs;
    std::span<const StringResource> strings;
    std::span<const int> icons;

    const DialogTemplate* FindDialog(int id) const;
    const char* FindString(unsigned id) const;
};

}  // namespace platform
