// What one resource script holds, as the parser builds it and the emitter writes it out.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Script {

struct Control {
    std::string className;
    std::string text;
    unsigned imageId = 0;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0, exStyle = 0;
};

struct Dialog {
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0, exStyle = 0;
    std::string caption, fontFace, className;
    unsigned fontSize = 0, fontWeight = 0, fontItalic = 0, fontCharset = 0;
    unsigned menuId = 0;
    std::vector<Control> controls;
};

struct MenuItem {
    std::string text;
    unsigned id = 0, type = 0, state = 0;
    bool popup = false;
    std::vector<MenuItem> children;
};

struct Menu {
    bool extended = false;
    std::vector<MenuItem> items;
};

struct Accelerator {
    unsigned flags = 0, key = 0, command = 0;
};

struct Toolbar {
    unsigned width = 0, height = 0;
    std::vector<unsigned> buttons;
};

struct Script {
    std::string path;
    unsigned language = 0; // primary language id
    std::map<unsigned, std::string> strings;
    std::map<unsigned, Dialog> dialogs;
    std::map<unsigned, Menu> menus;
    std::map<unsigned, std::vector<Accelerator>> accelerators;
    std::map<unsigned, Toolbar> toolbars;
    std::map<unsigned, std::vector<unsigned char>> bitmaps, icons;
    std::set<std::string> dependencies; // headers and image files the script reads
};

} // namespace Script
