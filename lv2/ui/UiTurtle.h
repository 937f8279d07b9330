// What the bundle's Turtle says about the UI: its features, its extension
// data and the meter ports the host keeps it told of.
#pragma once

#include <string>

namespace corvane::lv2 {

std::string uiTurtle();

}  // namespace corvane::lv2
