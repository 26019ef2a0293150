// Builds desktop_bridge.js into the program. The script stays a JavaScript file of its own (so
// it is edited and linted as one); the assembler includes its bytes at build time.
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/operations.h"
#include "shell/desktop_bridge.h"

#ifndef SORVIK_BRIDGE_JS
#error "SORVIK_BRIDGE_JS must name desktop_bridge.js"
#endif

asm(".pushsection .rodata\n"
    ".global sorvik_bridge_js_start\n"
    "sorvik_bridge_js_start:\n"
    ".incbin \"" SORVIK_BRIDGE_JS "\"\n"
    ".global sorvik_bridge_js_end\n"
    "sorvik_bridge_js_end:\n"
    ".popsection\n");

extern "C" const char sorvik_bridge_js_start[];
extern "C" const char sorvik_bridge_js_end[];

namespace sorvik {

std::string bridgeScriptSource() {
  std::string source(sorvik_bridge_js_start, sorvik_bridge_js_end);
  const std::string marker = "__SORVIK_OPERATIONS__";
  const size_t at = source.find(marker);
  if (at != std::string::npos) {
    source.replace(at, marker.size(), nlohmann::json(operationNames()).dump());
  }
  return source;
}

}  // namespace sorvik
