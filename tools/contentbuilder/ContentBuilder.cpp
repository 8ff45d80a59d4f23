/*
 * Runs a fixed list of content writers one after another against a single RunFolder, then adds the
 * programs to install and a stamp, and commits. An exception from any step leaves before Commit is
 * reached, which is how a failed build keeps the run folder as it was.
 */
#include "tools/contentbuilder/ContentBuilder.h"

#include <memory>

#include "tools/contentbuilder/FileCopyWriter.h"
#include "tools/contentbuilder/GrammarWriter.h"
#include "tools/contentbuilder/HudWriter.h"
#include "tools/contentbuilder/LauncherContentWriter.h"
#include "tools/contentbuilder/LevelWriter.h"
#include "tools/contentbuilder/MissionWriter.h"
#include "tools/contentbuilder/ModelWriter.h"
#include "tools/contentbuilder/NavFileWriter.h"
#include "tools/contentbuilder/RunFolder.h"
#include "tools/contentbuilder/SoundWriter.h"
#include "tools/contentbuilder/SourceFile.h"
#include "tools/contentbuilder/StressMissionWriter.h"
#include "tools/contentbuilder/TestMissionWriter.h"
#include "tools/contentbuilder/TextureCatalogue.h"
#include "tools/contentbuilder/TextureWriter.h"

void ContentBuilder::Build(const ContentOptions& options) {
    // Parsed first because six of the writers are constructed with it, and declared before them so
    // that it is destroyed after them.
    TextureCatalogue textures;
    textures.Parse(SourceFile::Read((options.data / "textures.txt").string()));

    std::vector<std::unique_ptr<ContentWriter>> writers;
    writers.push_back(std::make_unique<FileCopyWriter>());
    writers.push_back(std::make_unique<TextureWriter>(textures));
    writers.push_back(std::make_unique<LevelWriter>(textures));
    writers.push_back(std::make_unique<ModelWriter>(textures));
    writers.push_back(std::make_unique<MissionWriter>());
    writers.push_back(std::make_unique<TestMissionWriter>(textures));
    writers.push_back(std::make_unique<StressMissionWriter>(textures));
    writers.push_back(std::make_unique<LauncherContentWriter>(textures));
    writers.push_back(std::make_unique<HudWriter>());
    writers.push_back(std::make_unique<SoundWriter>());
    writers.push_back(std::make_unique<GrammarWriter>());
    // Last of the content: it loads the levels with the run folder's preferences.
    writers.push_back(std::make_unique<NavFileWriter>());

    RunFolder folder(options.out);
    // List order is run order, so a writer that needs the output of another must stand after it.
    for (const auto& writer : writers) {
        writer->Write(options.data, folder);
    }
    for (const ContentOptions::Install& install : options.installs) {
        folder.CopyFile(install.source, install.name);
    }
    // The stamp is an empty file, written before Commit so that it arrives together with the
    // content it vouches for.
    folder.WriteFile(kStampName, "", "the content builder");
    folder.Commit();
}
