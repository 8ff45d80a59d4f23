#pragma once
// Compiles the voice-order grammar source into the JSGF grammar the speech engine reads.
//
// The source is lines of words (SourceFile: '#' comments, "double quotes" around a phrase):
//   phrase ANNOTATION "words of the phrase"   the phrase is recognised as one token that
//                                             carries the annotation ("hit the dirt" with
//                                             stance_command becomes hit_the_dirt:stance_command)
//   phrase ANNOTATION "words" as GROUP        the same, but rules name the phrase by GROUP, not
//                                             by its annotation: phrases of one annotation
//                                             that make different orders ("go to" a place,
//                                             "find cover" alone)
//   rule NAME = EXPANSION                     a part of an order, made of annotations (any of
//                                             their phrases) and earlier rules, with | between
//                                             choices, ( ) to group, [ ] around what may be left
//                                             out, and + or * after what may repeat
//   public NAME                               the rule that is one whole spoken order
// A phrase's words hold letters, digits, "'" and "-"; names hold lower-case letters, digits
// and "_". Every fault is a SourceError naming the line.
#include <string>
#include <vector>

#include "tools/contentbuilder/SourceFile.h"

class GrammarCompiler {
public:
    // The JSGF text of the grammar `name`.
    static std::string Compile(const std::vector<SourceLine>& source, const std::string& name);
};
