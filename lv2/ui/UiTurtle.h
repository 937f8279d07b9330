// The UI's own Turtle file: its features, its extension data and the meter
// ports the host keeps it told of.
#pragma once

#include <string>

namespace corvane::lv2 {

std::string uiTurtle();

}  // namespace corvane::lv2
