// The filter loaded from CorvaneDX.dll through its class factory and run in
// a graph of Wine's or Windows' own filter graph manager.
#pragma once

#include <memory>
#include <string>

#include "tools/dx/DxRender.h"

namespace corvane::render::dx {

// The library beside the running program.
std::unique_ptr<DxEffect> loadGraphEffect(std::string& error);

}  // namespace corvane::render::dx
