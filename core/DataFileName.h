#pragma once
// Resolves data file names as the data files write them: '\' and '/' both separate components and
// every component is matched without regard to letter case (ASCII). Every reader and writer of data
// files goes through these two functions.
#include <string>
#include <string_view>

namespace DataFileName {

// The name with every '\\' turned into '/', resolved no further: the path ForInput takes when
// a file of exactly that name exists.
std::string WithSlashes(std::string_view name);

// The path of the existing file or directory the name refers to. An exact match is taken first;
// otherwise each component is looked up without letter case (the smallest of several matching
// names wins). A name that matches nothing comes back with '/' separators, so that opening it
// fails normally.
std::string ForInput(std::string_view name);

// The path to write the named file to: the directory part is resolved as for ForInput; the last
// component names an existing entry matched without letter case, or else stays as given.
std::string ForOutput(std::string_view name);

}  // namespace DataFileName
