#include "disctool/demo_script.h"

#include "scriptasm/script_assembler.h"

std::vector<std::uint8_t> AssembleDemoScript(const char* source) {
    scriptasm::Output out;
    std::string error;
    if (scriptasm::Assemble(source, out, error)) return out.bytes;
    const std::string text(source);
    const std::string first = text.substr(0, text.find('\n'));
    throw DemoScriptError("the script \"" + first + "\" was refused: " + error);
}
