/*
 * Table-driven checks of how a path string is split into parts and rebuilt when one part changes.
 * Each row builds its own PathName, so rows share no state and can be added or reordered freely.
 * The first table compares the four getters for one path, the second applies a single setter and
 * compares the whole resulting string, and the last test compares against the working directory of
 * the process.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/PathName.h"

TEST(PathName, GettersSplitThePath) {
    // Rules the rows fix: the last '.' splits base name and extension, so "level.v2.lev" gives
    // "level.v2" and "lev". Without any extension the base name is empty, not the file name.
    const struct {
        const char* path;
        const char* fileName;
        const char* baseName;
        const char* extension;
        const char* directory;
    } cases[] = {
        {"tga\\wall.tga", "wall.tga", "wall", "tga", "tga"},
        {"readme", "readme", "", "", ""},
        {"C:\\data\\x.lev", "x.lev", "x", "lev", "C:\\data"},
        {"a\\b/c", "b/c", "", "", "a"},  // the last '\' counts before any '/'
        {"maps/level.v2.lev", "level.v2.lev", "level.v2", "lev", "maps"},
        {"C:x.lev", "x.lev", "x", "lev", "C"},
        {"\\root.ini", "root.ini", "root", "ini", "\\"},  // a leading separator is the root
        // A '.' in a directory name starts the extension when the file name has none.
        {"dir.old\\file", "file", "", "old\\file", "dir.old"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        PathName path(c.path);
        EXPECT_EQ(path.GetFileName(), c.fileName) << c.path;
        EXPECT_EQ(path.GetBaseName(), c.baseName) << c.path;
        EXPECT_EQ(path.GetExtension(), c.extension) << c.path;
        EXPECT_EQ(path.GetDirectory(), c.directory) << c.path;
    }
}

TEST(PathName, SettersReplaceOnePart) {
    enum Setter { Name, Extension, Directory };
    const struct {
        const char* path;
        Setter setter;
        const char* argument;
        // SetName keeps the extension: "a.b.c" with "n" gives "n.c", because "a.b" is the base
        // name. SetDirectory adds a '\' only after a non-empty argument that does not already end
        // in a separator.
        const char* expected;
    } cases[] = {
        {"tga\\wall.tga", Extension, "ini", "tga\\wall.ini"},
        {"tga\\wall.tga", Name, "door", "tga\\door.tga"},
        {"level", Extension, "NDS", "level.NDS"},
        {"level", Name, "room", "room"},
        {"level", Directory, "tga", "tga\\level"},
        {"level", Directory, "tga\\", "tga\\level"},
        {"level", Directory, "/run/", "/run/level"},
        {"old\\level.lev", Directory, "new", "new\\level.lev"},
        {"level.lev", Directory, "", "level.lev"},
        {"a.b.c", Extension, "x", "a.b.x"},
        {"a.b.c", Name, "n", "n.c"},
        // A '.' in a directory name is left alone: the file name keeps its place.
        {"dir.old\\file", Extension, "NDS", "dir.old\\file.NDS"},
        {"dir.old\\file", Name, "room", "dir.old\\room"},
    };
    for (const auto& c : cases) {
        PathName path(c.path);
        switch (c.setter) {
            case Name:
                path.SetName(c.argument);
                break;
            case Extension:
                path.SetExtension(c.argument);
                break;
            case Directory:
                path.SetDirectory(c.argument);
                break;
        }
        EXPECT_EQ(path, c.expected) << c.path << " " << c.argument;
    }
}

TEST(PathName, DirectoryToCwd) {
    PathName path("Preferences.ini");
    path.SetDirectoryToCwd();
    // The join is a '\' even where the working directory is written with '/', and the getters
    // below must still split there.
    EXPECT_EQ(path, std::filesystem::current_path().string() + "\\Preferences.ini");
    EXPECT_EQ(path.GetFileName(), "Preferences.ini");
    EXPECT_EQ(path.GetDirectory(), std::filesystem::current_path().string());
}
