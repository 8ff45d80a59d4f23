// Fuzzes "AI.rsp": whatever it holds, the AI library either starts with the speakers and
// responses it names or refuses with ZelError, never a crash; responses added later take ids
// the file left free.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ai/frame/ZelAI.h"
#include "core/ZelError.h"
#include "fuzz/FuzzInput.h"

using fuzzinput::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzzinput::EnterWorkDir("airsp");
    fuzzinput::WriteFile("AI.rsp", std::string_view(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<ZelAI> ai;
    try {
        ai = std::make_unique<ZelAI>(0);
    } catch (const ZelError&) {
        return 0;
    }
    Check(ai->SpokenResponses().Size() == ai->DisplayResponses().Size());
    const int32_t added = ai->AddResponse("added");
    Check(added >= ZelAI::kFirstAddedResponse);
    Check(*ai->DisplayResponses().GetName(added) == "added");
    return 0;
}
